// A switch of the fake backend's accounting endpoints: some backends serve
// the chart of accounts and the periods only under "/cuentas_contables" and
// "/periodos_contables" and answer 404 under the hyphenated paths.
#pragma once

class FakeBackend;

// On: the hyphenated paths answer 404. Off (the default): both forms serve
// the same records.
void serveAccountingUnderscoreOnly(FakeBackend &backend, bool on);

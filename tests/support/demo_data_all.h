// Everything the demo backend adds to the demo company's stored data
// (FakeBackend::seedDemo) at its start, in the order it adds it: so that the
// demo's own tests try the data the program is shown.
#pragma once

class FakeBackend;

void addDemoData(FakeBackend &backend);

// Opens the parts of the program built as libraries of their own
// (src/modules: the PDF view and printing, the charts) the first time one is
// needed, so that the libraries only some screens use are not loaded at
// start, and gives their entry points.
#pragma once

#include <QString>

namespace module_loader {

// The entry point `symbol` of the module `name` ("marva_pdf"), opened on the
// first call and kept for the rest of the run; looked for beside the program,
// then where the build put it. Throws PlainError with a sentence for the user
// when the module or its entry point cannot be found.
QFunctionPointer entry(const QString &name, const char *symbol);

template<class Entry> Entry open(const QString &name, const char *symbol)
{
    return reinterpret_cast<Entry>(entry(name, symbol));
}

// Whether the module has been opened in this run.
bool isOpen(const QString &name);

} // namespace module_loader

// The one unit of the targets that build the test executables' precompiled
// headers (CMakeLists.txt: marva_precompile_test); the header is all they
// compile.

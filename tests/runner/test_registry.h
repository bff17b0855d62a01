// Lets several QtTest classes share one executable: each test file ends with
// one of the registration macros below in place of QTEST_MAIN, and the shared
// main (test_main.cpp) runs the registered classes with QTest::qExec.
#pragma once

#include <QCoreApplication>
#include <QTest>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#endif

#include <memory>

namespace marva_test {

// The application object a class runs under, weakest first; as with
// QTEST_MAIN, the strongest one the test file is built with.
enum class AppKind { None, Core, Gui, Widgets };

using AppFactory = std::unique_ptr<QCoreApplication> (*)(int &argc, char **argv);
using ClassRunner = int (*)(int argc, char **argv);

struct TestClass {
    const char *name;
    const char *sourceFile;
    AppKind app;
    AppFactory makeApp;
    ClassRunner run;
};

// Called by the registration macros during static initialisation.
bool registerClass(const TestClass &testClass);

template<class App> std::unique_ptr<QCoreApplication> makeApp(int &argc, char **argv)
{
    auto app = std::make_unique<App>(argc, argv);
    app->setAttribute(Qt::AA_Use96Dpi, true);
    return app;
}

inline std::unique_ptr<QCoreApplication> makeNoApp(int &, char **)
{
    return nullptr;
}

template<class T> int runClass(int argc, char **argv)
{
    QTest::Internal::callInitMain<T>();
    T testObject;
    return QTest::qExec(&testObject, argc, argv);
}

} // namespace marva_test

#if defined(QT_WIDGETS_LIB)
#define MARVA_TEST_DEFAULT_APP marva_test::AppKind::Widgets, &marva_test::makeApp<QApplication>
#elif defined(QT_GUI_LIB)
#define MARVA_TEST_DEFAULT_APP marva_test::AppKind::Gui, &marva_test::makeApp<QGuiApplication>
#else
#define MARVA_TEST_DEFAULT_APP marva_test::AppKind::Core, &marva_test::makeApp<QCoreApplication>
#endif

#define MARVA_TEST_REGISTER_WITH(TestObject, ...)                                                                      \
    namespace {                                                                                                        \
        const bool marvaTestRegistered_##TestObject                                                                    \
            = marva_test::registerClass({ #TestObject, __FILE__, __VA_ARGS__, &marva_test::runClass<TestObject> });    \
    }

// Like QTEST_MAIN: a QApplication, QGuiApplication or QCoreApplication as the
// file's Qt modules allow.
#define MARVA_TEST_MAIN(TestObject) MARVA_TEST_REGISTER_WITH(TestObject, MARVA_TEST_DEFAULT_APP)
// Like QTEST_GUILESS_MAIN: a QCoreApplication.
#define MARVA_TEST_GUILESS_MAIN(TestObject)                                                                            \
    MARVA_TEST_REGISTER_WITH(TestObject, marva_test::AppKind::Core, &marva_test::makeApp<QCoreApplication>)
// Like QTEST_APPLESS_MAIN: no application object.
#define MARVA_TEST_APPLESS_MAIN(TestObject)                                                                            \
    MARVA_TEST_REGISTER_WITH(TestObject, marva_test::AppKind::None, &marva_test::makeNoApp)

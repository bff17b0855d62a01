/*
 * Keeps one shared record, created on first use and replaced whole by install().
 */
#include "ui/app_shared.h"

namespace {
AppShared &instance()
{
    static AppShared shared;
    return shared;
}
}

const AppShared &AppShared::current()
{
    return instance();
}

void AppShared::install(AppShared shared)
{
    instance() = std::move(shared);
}

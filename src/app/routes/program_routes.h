// The program's route table, made from the registration of each module in
// table order. Each module adds its routes with their guards and the page
// builders of the screens it has so far.
#pragma once

#include "app/route_table.h"

#include <memory>

class EmpresaRecord;
class DesktopSmsBridgeService;
class PrintPlatform;
class ThemeNotifier;
class VentasService;

// What the page builders take from the run besides what every page is handed
// (PageContext). The launch gives all of them; a table made without them
// serves for resolving locations, not for building the pages that need them.
struct RouteServices {
    std::shared_ptr<VentasService> ventas; // the one the twelve sale routes share
    std::shared_ptr<PrintPlatform> printPlatform;
    ThemeNotifier *theme = nullptr;
    EmpresaRecord *empresa = nullptr; // the company record every shell shows
    // The one phone-verification bridge of the run (self-registration).
    std::shared_ptr<DesktopSmsBridgeService> smsBridge {};
};

// Throws RouteTableError for a mistake in any module's registration.
RouteTable programRouteTable(const RouteServices &services);

// The page builders of the sale documents' routes: the invoice view and the
// screens printed from it. Each builder hands its screen the run-wide sales
// service and the desktop's printing seam.
#pragma once

#include <memory>

class PrintPlatform;
class RouteTable;
class VentasService;

struct DocumentRouteServices {
    std::shared_ptr<VentasService> ventas; // the one all sale routes share
    std::shared_ptr<PrintPlatform> platform;
};

void registerDocumentRoutes(RouteTable &routes, DocumentRouteServices services);

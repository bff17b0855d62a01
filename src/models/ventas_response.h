// One page of sales as the sales and layaway lists read it: a paged reply
// whose "meta" must carry integer paging numbers.
#pragma once

#include "data/json.h"
#include "models/venta.h"

#include <QList>

struct VentasResponse {
    QList<Venta> ventas;
    qint64 currentPage = 0;
    qint64 lastPage = 0;
    qint64 total = 0;

    // TypeFailure when "data" is not a list of objects, "meta" is not an
    // object, or one of its "current_page", "last_page", "total" is not an
    // integer (a text "3" or a real 3.0 included); a row fails as Venta::fromJson.
    static VentasResponse fromJson(const Json &json);
};

#include "access/jet4_queries.h"

#include <stdexcept>

namespace zolvent::access::jet4 {

std::vector<QueryRow> queryRows(const Query& query) {
    std::vector<QueryRow> rows;
    rows.push_back({kQueryStart, {}, {}, {}, 0});
    rows.push_back({kQueryEnd, {}, {}, {}, {}});
    rows.push_back({kQueryType, {}, {}, query.sql, 7});
    return rows;
}

} // namespace zolvent::access::jet4

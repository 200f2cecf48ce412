// The engine's array functions: many values in one call, so that a caller pays the cost
// of a call once per batch instead of once per value.
#include "CallGuard.h"
#include "ValueExchange.h"
#include "vorpa3.h"

using namespace vorpasim;

namespace {
int checkedCount(int count) {
    if (count < 0)
        throw EngineError(ErrorCode::BadArgument,
                          L"negative value count " + std::to_wstring(count));
    return count;
}
}  // namespace

extern "C" {

int VorpaValueNextMultiW(int handle, int* count, int* tuple, VorpaValueW* values) {
    return guarded([&] {
        int& n = required(count, L"value count");
        const int capacity = checkedCount(n);
        n = 0;
        if (capacity == 0) return;
        failReadIfArmed();
        HandleEntry& entry = engine().handle(handle);
        const int dimension = entry.identifier->dimension();
        VorpaValueW* records = &required(values, L"value records");
        if (dimension > 0) required(tuple, L"tuple array");
        n = ValueExchange(*entry.identifier)
                .next(entry.cursor, capacity, dimension > 0 ? tuple : nullptr, records);
    });
}

int VorpaValueAssignMultiW(int handle, int count, int* tuple, VorpaValueW* values) {
    return guarded([&] {
        const int n = checkedCount(count);
        if (n == 0) return;
        Identifier& identifier = engine().identifier(handle);
        const int dimension = identifier.dimension();
        VorpaValueW* records = &required(values, L"value records");
        // The first value's armed refusal comes before the identifier is looked at, as for
        // every later value.
        refuseIfArmed();
        ValueExchange exchange(identifier);
        for (int i = 0; i < n; ++i) {
            if (i > 0) refuseIfArmed();
            exchange.assign(dimension > 0 ? tuple + static_cast<size_t>(i) * dimension : nullptr,
                            records[i]);
        }
    });
}

}  // extern "C"

#include "heroes/BalanceDataCheck.hpp"

#include "heroes/BalanceCurves.hpp"
#include "heroes/GrowthTransfer037.hpp"

namespace tovel::BalanceDataCheck {

namespace {

template <auto Check>
void check_file(const DataTables& d, DataCheck::Faults& out, const char* file) {
  // Not loaded here (a table-only check); start-up loads them before checking.
  if (!d.has_file(file)) return;
  for (std::string& what : Check(d.file(file))) out.push_back({file, std::move(what)});
}

}  // namespace

void add_needs(DataCheck::Registry& r) {
  for (const char* file : {Encounter034::FILE, Gradient035::FILE, GrowthTransfer037::FILE}) r.require_file(file);
  r.add_check("encounter tuning", [](const DataTables& d, DataCheck::Faults& out) {
    check_file<Encounter034::check>(d, out, Encounter034::FILE);
  });
  r.add_check("curve tuning", [](const DataTables& d, DataCheck::Faults& out) {
    check_file<Gradient035::check>(d, out, Gradient035::FILE);
  });
  r.add_check("growth transfer tuning", [](const DataTables& d, DataCheck::Faults& out) {
    check_file<GrowthTransfer037::check>(d, out, GrowthTransfer037::FILE);
  });
}

}  // namespace tovel::BalanceDataCheck

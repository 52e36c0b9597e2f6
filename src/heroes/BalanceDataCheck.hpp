#pragma once
// What the balance layer needs of its tuning files: tier lists of the right
// length, anchor lists the log-log curves can read (values above 0, so every
// curve value stays finite), and a transfer record for every permit stage.
#include "model/DataCheck.hpp"

namespace tovel::BalanceDataCheck {

void add_needs(DataCheck::Registry& r);

}  // namespace tovel::BalanceDataCheck

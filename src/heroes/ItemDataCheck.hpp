#pragma once
// What the item, gear and mixer rules need of the shipped tables.
namespace tovel::DataCheck {
class Registry;
}

namespace tovel::Gear {

void add_data_needs(DataCheck::Registry& r);

}  // namespace tovel::Gear

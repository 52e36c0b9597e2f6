#pragma once
// The rounding the legacy integer columns and stats use.
namespace tovel::LegacyValue {

// Round half up, toward positive infinity: the largest whole number not
// above value + 0.5 (2.5 gives 3, -2.5 gives -2). Stays a real number so
// callers pick their own integer conversion.
double integer(double value);

}  // namespace tovel::LegacyValue

#include "fields/statefiles.h"

namespace regrid2x {
namespace {

// The array of a field, const when the arrays are.
template <class A>
auto& coarse_of(A& a, StateField f) {
  switch (f) {
    case StateField::TEMP:
      return a.TEMP;
    case StateField::ALPHA:
      return a.ALPHA;
    case StateField::PRESS:
      return a.PRESS;
    case StateField::MU:
      return a.MU;
    case StateField::U:
      return a.U;
    case StateField::W:
      break;
  }
  return a.W;
}

template <class A>
auto& fine_of(A& a, StateField f) {
  switch (f) {
    case StateField::TEMP:
      return a.TEMP2;
    case StateField::ALPHA:
      return a.ALPHA2;
    case StateField::PRESS:
      return a.PRESS2;
    case StateField::MU:
      return a.MU2;
    case StateField::U:
      return a.U2;
    case StateField::W:
      break;
  }
  return a.W2;
}

}  // namespace

FieldArray& coarse_field(Fields& a, StateField f) { return coarse_of(a, f); }
const FieldArray& coarse_field(const Fields& a, StateField f) { return coarse_of(a, f); }
FieldArray& fine_field(Fields& a, StateField f) { return fine_of(a, f); }
const FieldArray& fine_field(const Fields& a, StateField f) { return fine_of(a, f); }

}  // namespace regrid2x

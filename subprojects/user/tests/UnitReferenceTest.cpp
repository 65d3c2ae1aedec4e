// The committed reference page of the units is the one that its generator
// writes from the committed input and the units' registrations: a change to
// either fails here until the page is written again.
#include "QuietKernelComponents.h"
#include "ReferencePageCheck.h"

#include "velta/user/UnitReference.h"

namespace {

class UnitReference : public kerneltest::QuietKernel {};

TEST_F(UnitReference, TheCommittedPageIsCurrent) {
  referencepage::expectCurrent("units.md", Velta::User::writeUnitReference,
                               "the units' registrations", "unit_reference_page");
}

} // namespace

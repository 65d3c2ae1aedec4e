// Writes the reference page of the units from its hand-written input:
//
//   unit_reference INPUT OUTPUT     (docs/units.md.in, docs/units.md)
//
// The build's target unit_reference_page runs it on the project's docs.
#include "ReferencePageProgram.h"

#include "velta/user/UnitReference.h"

int main(int argc, char **argv) {
  return referencePageProgram(argc, argv, "unit_reference", Velta::User::writeUnitReference);
}

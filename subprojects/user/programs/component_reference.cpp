// Writes the reference page of the kernel's components from its
// hand-written input:
//
//   component_reference INPUT OUTPUT     (docs/components.md.in, docs/components.md)
//
// The build's target component_reference_page runs it on the project's docs.
#include "ReferencePageProgram.h"

#include "velta/user/ComponentReference.h"

int main(int argc, char **argv) {
  return referencePageProgram(argc, argv, "component_reference",
                              Velta::User::writeComponentReference);
}

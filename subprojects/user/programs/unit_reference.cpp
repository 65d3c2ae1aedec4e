// Writes the reference page of the units from its hand-written input:
//
//   unit_reference INPUT OUTPUT     (docs/units.md.in, docs/units.md)
//
// The build's target unit_reference_page runs it on the project's docs.
#include "velta/user/KernelInitialization.h"
#include "velta/user/UnitReference.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char **argv) {
  if (argc != 3) {
    std::cerr << "usage: unit_reference INPUT OUTPUT" << std::endl;
    return 2;
  }
  std::ifstream input(argv[1]);
  if (!input) {
    std::cerr << "unit_reference: cannot read " << argv[1] << std::endl;
    return 1;
  }
  initializeKernel();
  verbosityGlobal = -10;
  int status = 0;
  try {
    // Written whole or not at all: a failure leaves the old page.
    std::ostringstream page;
    Velta::User::writeUnitReference(input, page);
    std::ofstream output(argv[2], std::ios::binary);
    output << page.str();
    if (!output.flush()) {
      std::cerr << "unit_reference: cannot write " << argv[2] << std::endl;
      status = 1;
    }
  } catch (Error &error) {
    error.append("main");
    std::cerr << error.message() << std::endl;
    status = 1;
  }
  uninitializeKernel();
  return status;
}

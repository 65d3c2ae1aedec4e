#pragma once
// The body of a program that writes a reference page from its
// hand-written input:
//
//   PROGRAM INPUT OUTPUT
//
// It initialises the kernel (quietly), hands the input to write and puts
// the page in OUTPUT, whole or not at all: a failure leaves the old page.

#include "velta/user/KernelInitialization.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <fstream>
#include <iosfwd>
#include <iostream>
#include <sstream>
#include <string>

inline int referencePageProgram(int argc, char **argv, const std::string &program,
                                void (*write)(std::istream &, std::ostream &)) {
  if (argc != 3) {
    std::cerr << "usage: " << program << " INPUT OUTPUT" << std::endl;
    return 2;
  }
  std::ifstream input(argv[1]);
  if (!input) {
    std::cerr << program << ": cannot read " << argv[1] << std::endl;
    return 1;
  }
  initializeKernel();
  verbosityGlobal = -10;
  int status = 0;
  try {
    std::ostringstream page;
    write(input, page);
    std::ofstream output(argv[2], std::ios::binary);
    output << page.str();
    if (!output.flush()) {
      std::cerr << program << ": cannot write " << argv[2] << std::endl;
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

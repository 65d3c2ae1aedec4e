#pragma once
// A parameterised test that runs quietly on the kernel's components,
// registered before each case and cleared after it.

#include "velta/components/ListComponents.h"
#include "velta/user/KernelComponents.h"
#include "velta/utility/Diagnostic.h"

#include <gtest/gtest.h>

namespace kerneltest {

// Quiet output and the kernel's components for the span of one case.
class QuietKernelRun {
public:
  void begin() {
    saved_ = verbosityGlobal;
    verbosityGlobal = -10;
    addKernelComponents();
  }
  void end() {
    components.clear();
    verbosityGlobal = saved_;
  }

private:
  int saved_ = 0;
};

template <class Parameter> class QuietKernelComponentsOf : public testing::TestWithParam<Parameter> {
protected:
  void SetUp() override { run_.begin(); }
  void TearDown() override { run_.end(); }

private:
  QuietKernelRun run_;
};

using QuietKernelComponents = QuietKernelComponentsOf<double>;

} // namespace kerneltest

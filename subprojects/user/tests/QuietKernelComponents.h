#pragma once
// A parameterised test that runs quietly on the kernel's components,
// registered before each case and cleared after it.

#include "velta/components/ListComponents.h"
#include "velta/user/KernelComponents.h"
#include "velta/utility/Diagnostic.h"

#include <gtest/gtest.h>

namespace kerneltest {

template <class Parameter> class QuietKernelComponentsOf : public testing::TestWithParam<Parameter> {
protected:
  void SetUp() override {
    saved_ = verbosityGlobal;
    verbosityGlobal = -10;
    addKernelComponents();
  }
  void TearDown() override {
    components.clear();
    verbosityGlobal = saved_;
  }

private:
  int saved_ = 0;
};

using QuietKernelComponents = QuietKernelComponentsOf<double>;

} // namespace kerneltest

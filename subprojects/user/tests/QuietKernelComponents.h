#pragma once
// A parameterised test that runs quietly on the kernel's components,
// registered before each case and cleared after it.

#include "velta/components/ListComponents.h"
#include "velta/user/KernelComponents.h"
#include "velta/user/KernelInitialization.h"
#include "velta/utility/Diagnostic.h"

#include <gtest/gtest.h>

#include <optional>

namespace kerneltest {

// Quiet output and the kernel's components for the span of one case.
class QuietKernelRun {
public:
  void begin() {
    quiet_.emplace(-10);
    addKernelComponents();
  }
  void end() {
    components.clear();
    quiet_.reset();
  }

private:
  std::optional<VerbosityScope> quiet_;
};

template <class Parameter> class QuietKernelComponentsOf : public testing::TestWithParam<Parameter> {
protected:
  void SetUp() override { run_.begin(); }
  void TearDown() override { run_.end(); }

private:
  QuietKernelRun run_;
};

using QuietKernelComponents = QuietKernelComponentsOf<double>;

// A test run as the kernel program runs: the library initialised for the
// suite, with its derivative context, each case quiet.
template <class Test> class QuietKernelAs : public Test {
protected:
  static void SetUpTestSuite() { initializeKernel(); }
  static void TearDownTestSuite() { uninitializeKernel(); }

private:
  const VerbosityScope quiet_{-10};
};

template <class Parameter> using QuietKernelOf = QuietKernelAs<testing::TestWithParam<Parameter>>;
using QuietKernel = QuietKernelAs<testing::Test>;

} // namespace kerneltest

#pragma once

#include "tests/support/HeadlessView.h"

namespace bench {

// The benchmarks draw over the tests' headless view (see tests/support/HeadlessView.h).
using BenchView = wren::test::HeadlessView;
using wren::test::directorOnHeadlessView;
using wren::test::resetEngineGLState;

}  // namespace bench

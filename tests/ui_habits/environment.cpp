// One application for all the window tests of this executable.
#include "editor_fixture.h"

namespace {
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new editortest::QtEnvironment);
}  // namespace

// The tests' entry point: GoogleTest's own, except that a run which ran no test
// fails. A flag GoogleTest does not know makes it print its help and run
// nothing, a filter can match nothing, every test can skip itself: each of
// these would otherwise pass in silence.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) {
    std::fprintf(stderr, "unknown argument: %s\n", argv[1]);
    return 1;
  }
  int result = RUN_ALL_TESTS();
  if (GTEST_FLAG_GET(list_tests)) return result;  // asked for the names only
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (run.successful_test_count() + run.failed_test_count() == 0) {
    std::fprintf(stderr, "no test ran\n");
    return 1;
  }
  return result;
}

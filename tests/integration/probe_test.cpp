/*
 * Types into a form page, then loads a dialogs page, printing titles and console messages; only
 * the two loads are checked.
 */
#include "tests/integration/script_fixture.h"
namespace integration {
TEST_F(Scripts, ProbeForm) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/e2e-form")));
  api::wkeSetFocus(view);
  Key(VK_TAB);
  Type(L"ab");
  Key(VK_TAB);
  Type(L"cd");
  printf("title %s\n", Title().c_str());
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/e2e-dialogs")));
  printf("title %s\n", Title().c_str());
  for (auto& m : console) printf("console: %s\n", m.message.c_str());
}
}

// Back/forward list.
#include <gtest/gtest.h>

#include "history.h"

namespace standin {
namespace {

// Drives a back/forward list through moves, replacement and trimming. Entries built here carry
// just a url; Navigate adds them after the current one, and Back, Forward and Go return the new
// current entry, or null when the target lies outside the list.
HistoryEntry E(const char* url) {
  HistoryEntry entry;
  entry.url = url;
  return entry;
}

TEST(History, BackForwardAndNavigate) {
  History h;
  EXPECT_EQ(h.Current(), nullptr);
  EXPECT_FALSE(h.CanGoBack());
  EXPECT_FALSE(h.CanGoForward());
  EXPECT_EQ(h.Back(), nullptr);
  EXPECT_EQ(h.Reload(), nullptr);
  h.Navigate(E("a"));
  h.Navigate(E("b"));
  h.Navigate(E("c"));
  EXPECT_EQ(h.Current()->url, "c");
  EXPECT_TRUE(h.CanGoBack());
  EXPECT_FALSE(h.CanGoForward());
  EXPECT_EQ(h.Back()->url, "b");
  EXPECT_EQ(h.Back()->url, "a");
  // A refused move leaves the current entry where it was.
  EXPECT_EQ(h.Back(), nullptr);
  EXPECT_EQ(h.Current()->url, "a");
  EXPECT_TRUE(h.CanGoForward());
  EXPECT_EQ(h.Forward()->url, "b");
  EXPECT_EQ(h.Reload()->url, "b");
  EXPECT_EQ(h.Index(), 1u);
  h.Navigate(E("d"));  // drops "c"
  EXPECT_EQ(h.Size(), 3u);
  EXPECT_FALSE(h.CanGoForward());
  EXPECT_EQ(h.Back()->url, "b");
  EXPECT_EQ(h.Go(1)->url, "d");
  EXPECT_EQ(h.Go(-2)->url, "a");
  EXPECT_EQ(h.Go(5), nullptr);
  // The smallest int, written this way because its positive counterpart doesn't fit an int.
  // Negating it in a range check would overflow.
  EXPECT_EQ(h.Go(-2147483647 - 1), nullptr);
  EXPECT_EQ(h.Current()->url, "a");
  EXPECT_EQ(h.Go(0)->url, "a");
  h.SetCurrentTitle("A");
  EXPECT_EQ(h.At(0).title, "A");
  HistoryEntry post = E("p");
  post.title = "P";
  post.hasPostData = true;
  post.postData = "x=1";
  h.ReplaceCurrent(post);
  EXPECT_TRUE(h.Current()->hasPostData);
  EXPECT_EQ(h.Size(), 3u);
  h.Clear();
  EXPECT_EQ(h.Size(), 0u);
  // With nothing to replace after Clear, the entry becomes the current one.
  h.ReplaceCurrent(E("z"));
  EXPECT_EQ(h.Current()->url, "z");
}

TEST(History, CappedLength) {
  History h(100);
  for (int i = 0; i < 250; ++i) h.Navigate(E(std::to_string(i).c_str()));
  EXPECT_EQ(h.Size(), 100u);
  // 250 entries against a cap of 100 push out the oldest 150, 0 to 149.
  EXPECT_EQ(h.At(0).url, "150");
  EXPECT_EQ(h.Current()->url, "249");
  EXPECT_EQ(h.Index(), 99u);
  int backs = 0;
  while (h.Back()) ++backs;
  EXPECT_EQ(backs, 99);
  // A limit of zero still keeps one entry.
  History one(0);
  one.Navigate(E("a"));
  one.Navigate(E("b"));
  EXPECT_EQ(one.Size(), 1u);
  EXPECT_FALSE(one.CanGoBack());
}

}  // namespace
}  // namespace standin

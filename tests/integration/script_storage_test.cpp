// localStorage and sessionStorage: the Storage interface, one area per
// origin, session storage per view, the storage event in the other views
// of an origin, the quota, damaged files, and local storage that survives
// the program's restart (a second process reads what the first wrote).
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

// A new folder for each test: the engine keeps the areas of a folder it has
// read for as long as the process runs.
std::wstring TemporaryFolder(const wchar_t* name) {
  // The process id and this count make the name unique, for example "...1234-1" and then
  // "...1234-2". Ids are reused by the system, so whatever an old run left under the same name is
  // removed. The folder itself is not created here.
  static int made = 0;
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  std::wstring folder = std::wstring(base) + name + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made);
  std::filesystem::remove_all(folder);
  return folder;
}

class Storage : public Scripts {
 protected:
  void SetUp() override {
    Scripts::SetUp();
    // The path is set before the page is loaded, so that this page's storage belongs to the test's
    // own folder.
    folder = TemporaryFolder(L"qlookup storage ");
    api::wkeSetLocalStorageFullPath(view, folder.c_str());
    ASSERT_TRUE(LoadUrl(ServerUrl("/page/blank")));
  }
  void TearDown() override {
    // The folder is removed after the base fixture has been torn down, the reverse of the order in
    // SetUp.
    Scripts::TearDown();
    std::filesystem::remove_all(folder);
  }
  std::wstring folder;
};

TEST_F(Storage, TheStorageInterfaceAndItsKeysAsProperties) {
  // The number 1 comes back as the string "1", and assigning localStorage.b overwrites the item b
  // instead of adding one, so the length stays 2. key(2) is past the end and gives null, as does
  // getItem for an absent key, while reading an absent key as a property gives undefined.
  ExpectTitles({
      {"localStorage.clear(); localStorage.setItem('a', 1); localStorage.setItem('b', 'two'); localStorage.b = 'second';"
       "document.title = localStorage.length + '|' + localStorage.getItem('a') + typeof localStorage.getItem('a') + '|' + "
       "localStorage.b + '|' + localStorage.key(0) + localStorage.key(1) + String(localStorage.key(2))",
       "2|1string|second|abnull"},
      {"document.title = String(localStorage.getItem('none')) + ('a' in localStorage) + ('none' in localStorage) + "
       "typeof localStorage.none",
       "nulltruefalseundefined"},
      {"localStorage.removeItem('a'); delete localStorage.b; document.title = localStorage.length", "0"},
      {"sessionStorage.setItem('s', 'session'); document.title = sessionStorage.getItem('s') + String(localStorage.getItem('s'))",
       "sessionnull"},
  });
  // Joining 6 * 1024 * 1024 empty elements makes a string one character shorter than that, which
  // is over the quota. The failed call must change nothing: 'kept' is still there and no part of
  // 'big' was stored.
  ExpectTitles({
      {"var big = new Array(6 * 1024 * 1024).join('x'); localStorage.setItem('kept', 'k');"
       "try { localStorage.setItem('big', big); document.title = 'stored'; }"
       "catch (e) { document.title = e.message.split(':')[0] + '|' + localStorage.getItem('kept') + String(localStorage.getItem('big')); }",
       "QuotaExceededError|knull"},
  });
}

TEST_F(Storage, EachOriginHasItsOwnAndLocalStorageIsSharedByItsViews) {
  api::wkeRunJS(view, "localStorage.setItem('where', '127'); sessionStorage.setItem('mine', 'first view');");
  wkeWebView other = api::wkeCreateWebView();
  // Both views need the same folder, since local storage is shared through it.
  api::wkeSetLocalStorageFullPath(other, folder.c_str());
  api::wkeResize(other, 200, 100);
  // This view needs a loading callback and flag of its own, so that the waits below follow its
  // loads and not those of the fixture's view.
  bool loaded = false;
  api::wkeOnLoadingFinish(other, [](wkeWebView, void* param, wkeString, int, wkeString) { *static_cast<bool*>(param) = true; },
                          &loaded);
  api::wkeLoadURLW(other, Wide(ServerUrl("/page/blank")).c_str());
  ASSERT_TRUE(PumpUntil([&] { return loaded; }));
  auto otherTitle = [&](const char* script) {
    api::wkeRunJS(other, script);
    return Narrow(api::wkeGetTitleW(other));
  };
  EXPECT_EQ(otherTitle("document.title = localStorage.getItem('where') + '|' + String(sessionStorage.getItem('mine'))"),
            "127|null")
      << "local storage is the origin's, session storage the view's";
  // A change in one view is a storage event in the other's window.
  api::wkeRunJS(other, "window.heard = []; window.addEventListener('storage', function(e) {"
                       "  heard.push(e.key + ':' + e.oldValue + '>' + e.newValue + ':' + (e.storageArea === localStorage)); });");
  // Delivery to the other view is awaited by pumping. A key that did not exist before has null as
  // its old value, hence "new:null>n".
  api::wkeRunJS(view, "localStorage.setItem('where', 'changed'); localStorage.setItem('new', 'n');");
  EXPECT_TRUE(PumpUntil([&] { return otherTitle("document.title = heard.join()") == "where:127>changed:true,new:null>n:true"; }))
      << Narrow(api::wkeGetTitleW(other));
  EXPECT_EQ(TitleAfter("window.heard = []; window.addEventListener('storage', function() { heard.push('own'); }); document.title = 'x'"), "x");
  PumpPending();
  EXPECT_EQ(TitleAfter("document.title = heard.length"), "0") << "the view that changed it hears nothing";

  // Still true from the first load, so without the reset the wait would end before the new page is
  // there.
  loaded = false;
  api::wkeLoadURLW(other, Wide("http://localhost:" + std::to_string(QLOOKUP_TEST_PORT) + "/page/blank").c_str());
  ASSERT_TRUE(PumpUntil([&] { return loaded; }));
  EXPECT_EQ(otherTitle("document.title = String(localStorage.getItem('where'))"), "null") << "another origin, another area";
  api::wkeDestroyWebView(other);
}

TEST_F(Storage, ADamagedFileIsReadAsFarAsItGoes) {
  std::filesystem::create_directories(folder);
  // The file is named after its origin, with ':' written as _3A and '/' as _2F, their character
  // codes in hexadecimal.
  std::string name = "http_3A_2F_2Flocalhost_3A" + std::to_string(QLOOKUP_TEST_PORT) + ".localstorage";
  // After the heading, a line is a key, a tab and a value. "no tab here" is skipped, the line with
  // an empty key counts, and in the last line the written-out \t and \n stand for a tab in the key
  // and a line break in the value. That makes three items.
  std::ofstream(std::filesystem::path(folder) / name, std::ios::binary)
      << "qlookup local storage 1\ngood\tvalue\nno tab here\n\tempty key\nescaped\\tkey\tline\\nbreak\n";
  ASSERT_TRUE(LoadUrl("http://localhost:" + std::to_string(QLOOKUP_TEST_PORT) + "/page/blank"));
  EXPECT_EQ(TitleAfter("document.title = localStorage.length + '|' + localStorage.getItem('good') + '|' + "
                       "localStorage.getItem('escaped\\tkey').split('\\n').join('/')"),
            "3|value|line/break");
}

// The first run writes; a second process of this program reads it back.
constexpr wchar_t kFolderVariable[] = L"QLOOKUP_STORAGE_RESTART_FOLDER";

TEST_F(Storage, LocalStorageSurvivesARestart) {
  api::wkeRunJS(view, "localStorage.setItem('kept', 'across runs \\u4e2d');");
  // The view is gone before the second process starts, and the handle is cleared because the
  // fixture's view no longer exists.
  api::wkeDestroyWebView(view);
  view = nullptr;
  PumpPending();  // the area is written soon after it changed

  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  // The path is quoted because it may contain spaces. The filter limits the second process to the
  // one test that reads.
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=StorageRestart.ReadsWhatTheFirstRunWrote";
  // The child gets a copy of this process's environment, so the variable has to be set before it
  // is created. It is cleared again afterwards, so that the reading test still skips itself in
  // this process.
  SetEnvironmentVariableW(kFolderVariable, folder.c_str());
  // The second run's own report goes nowhere; what it read comes back in a file.
  SECURITY_ATTRIBUTES inherit{};
  inherit.nLength = sizeof inherit;
  inherit.bInheritHandle = TRUE;
  // The child can use this handle for its output because the handle is inheritable and
  // CreateProcessW is told to pass such handles on.
  HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = nowhere;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process));
  CloseHandle(nowhere);
  SetEnvironmentVariableW(kFolderVariable, nullptr);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  // Starts as a failure, so that an exit code that could not be read does not count as success.
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u);
  // A skipped test also ends with code 0, so this file is the proof that the child really read the
  // storage.
  std::ifstream read(std::filesystem::path(folder) / "read.txt", std::ios::binary);
  std::stringstream text;
  text << read.rdbuf();
  EXPECT_EQ(text.str(), "across runs \xE4\xB8\xAD") << "what the second run read";
}

// The second run (only as the child of the test above).
class StorageRestart : public Scripts {};

TEST_F(StorageRestart, ReadsWhatTheFirstRunWrote) {
  wchar_t folder[MAX_PATH];
  // Zero means that the variable is not set, as in an ordinary run of the whole program.
  if (!GetEnvironmentVariableW(kFolderVariable, folder, MAX_PATH)) GTEST_SKIP() << "runs as the second run of a test";
  api::wkeSetLocalStorageFullPath(view, folder);
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/blank")));
  // Percent encoding keeps the title plain ASCII, so the check does not depend on how titles are
  // converted: the last character arrives as %E4%B8%AD.
  api::wkeRunJS(view, "document.title = encodeURIComponent(localStorage.getItem('kept'));");
  std::string encoded = Title();
  std::string bytes;
  for (size_t i = 0; i < encoded.size(); ++i) {
    // "%E4" becomes the byte 0xE4; the two added here and the loop's own step pass over all three
    // characters. The length check leaves a '%' without two characters after it as it is.
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      bytes += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      bytes += encoded[i];
    }
  }
  // Written before the check, so that the first run can show what was read even when it is wrong.
  // The stream is a temporary and closes at the end of the statement.
  std::ofstream(std::filesystem::path(folder) / "read.txt", std::ios::binary) << bytes;
  EXPECT_EQ(bytes, "across runs \xE4\xB8\xAD");
}

}  // namespace
}  // namespace integration

// The program from outside: deployment of the engine library, the fatal
// binding error, MainWindow's geometry and the key rules.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "tests/e2e/process_driver.h"
#include "tests/support/code_page.h"

namespace {

namespace fs = std::filesystem;
using e2e::RunningProgram;

constexpr DWORD kFatalExitCode = 0xFFFFFFFF;  // -1

// The whole text is compared, line breaks and the closing "0, 0" included, so any change to the
// program's message must be made here too.
std::wstring ExpectedErrorText(const wchar_t* function) {
  return std::wstring(L"运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“node.dll”中的输出命令“") + function +
         L"”\r\n\r\n0, 0\r\n";
}

// Expects the error box naming the function, dismisses it, expects exit code -1.
void ExpectFatalError(const RunningProgram& program, const wchar_t* function) {
  HWND box = program.WaitForErrorBox();
  // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
  ASSERT_NE(box, nullptr) << "no error box";
  EXPECT_EQ(e2e::WindowText(box), L"错误");
  // Wine may drop the trailing line break from the shown text.
  std::wstring text = e2e::MessageBoxText(box), expected = ExpectedErrorText(function);
  // Only a text exactly two characters short gets its line break back; any other difference still
  // fails the comparison below.
  if (text.size() + 2 == expected.size()) text += L"\r\n";
  EXPECT_EQ(text, expected);
  e2e::PressOk(box);
  EXPECT_EQ(program.WaitForExit(), kFatalExitCode);
}

// The wait also makes sure the process is gone before a test looks at the files it leaves in its
// folder.
void CloseWithEsc(const RunningProgram& program, HWND window) {
  e2e::PressKey(window, VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

// The program may use the whole address space the system gives a 32-bit
// process: its header says it is large-address-aware.
TEST(Program, IsMarkedLargeAddressAware) {
  std::string image = e2e::ReadFile(e2e::BuiltProgram());
  ASSERT_GT(image.size(), 0x200u);
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, image.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_FILE_HEADER file;
  std::memcpy(&file, image.data() + dos.e_lfanew + 4, sizeof file);
  EXPECT_TRUE(file.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE);
}

// The fresh folder holds nothing but the exe, so a node.dll found afterwards was written by the
// program itself.
TEST(Deployment, MissingEngineIsWrittenByteIdenticalToTheImage) {
  fs::path folder = e2e::MakeRunFolder("deploy-missing");
  RunningProgram program(folder / "qlookup.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  CloseWithEsc(program, window);
  EXPECT_EQ(e2e::ReadFile(folder / "node.dll"), e2e::ReadFile(e2e::BuiltEngine()));
  // Nothing but the program and the engine is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// Folder names that the system's ANSI code page cannot spell (this test runs
// under code pages 1252 and 936: e2e_tests and e2e_code_page_936): the
// program deploys its engine there and shows the page.
TEST(Deployment, WorksFromFoldersNamedOutsideTheAnsiCodePage) {
  const UINT codePage = ::GetACP();
  ASSERT_EQ(codePage, ExpectedCodePage());
  for (const wchar_t* name : {L"问答目录", L"Łódź"}) {
    SCOPED_TRACE(codePage);
    fs::path folder = e2e::MakeRunFolder(name, e2e::BuiltTestSiteProgram());
    RunningProgram program(folder / "qlookup_test_site.exe");
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window";
    EXPECT_TRUE(e2e::WaitForText(window, L"首页 by  Velmora  Quastrelin")) << "the home page's title";
    CloseWithEsc(program, window);
    EXPECT_EQ(e2e::ReadFile(folder / "node.dll"), e2e::ReadFile(e2e::BuiltEngine()));
  }
}

// A temporary file that a deployment killed while writing left behind is
// removed by the next run; one whose process still runs (here the driver's own
// id) is a deployment in progress and stays.
TEST(Deployment, LeftoverOfAKilledDeploymentIsRemoved) {
  fs::path folder = e2e::MakeRunFolder("deploy-leftover");
  const fs::path leftover = folder / "node.dll.partial-4294967292";  // no process has this id
  const fs::path inProgress = folder / ("node.dll.partial-" + std::to_string(::GetCurrentProcessId()));
  std::ofstream(leftover, std::ios::binary) << "MZ cut short";
  std::ofstream(inProgress, std::ios::binary) << "MZ still being written";
  RunningProgram program(folder / "qlookup.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  CloseWithEsc(program, window);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(inProgress));
  EXPECT_EQ(e2e::ReadFile(folder / "node.dll"), e2e::ReadFile(e2e::BuiltEngine()));
}

TEST(Deployment, ExistingEngineIsNeverTouched) {
  fs::path folder = e2e::MakeRunFolder("deploy-existing");
  // The extra bytes make the file differ from the embedded image while it still loads, since data
  // after the last section of a DLL is not mapped. If the program wrote its own image over it, the
  // comparison below would fail.
  std::string engine = e2e::ReadFile(e2e::BuiltEngine()) + "another build's trailing bytes";
  std::ofstream(folder / "node.dll", std::ios::binary) << engine;
  // The stream above was a temporary, closed at the end of its statement, so this is the time of
  // the finished file. It catches a rewrite with identical bytes, which comparing contents would
  // miss.
  auto written = fs::last_write_time(folder / "node.dll");

  RunningProgram program(folder / "qlookup.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  CloseWithEsc(program, window);
  EXPECT_EQ(e2e::ReadFile(folder / "node.dll"), engine);
  EXPECT_EQ(fs::last_write_time(folder / "node.dll"), written);
}

// Folders prepared by the test run (tests/e2e/test-folders.sh), each holding
// qlookup.exe; a marker file says a mount was not allowed.
fs::path PreparedFolder(const char* name) { return e2e::BuiltProgram().parent_path().parent_path() / name; }

// Bytes that look like nothing, the same on every run.
std::string NoiseBytes(size_t count) {
  std::mt19937 generator(13);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

// A well-formed DLL for another machine: a 64-bit x86 image with one section
// holding a return, and no imports or exports.
std::string SixtyFourBitLibrary() {
  constexpr DWORD kHeaders = 0x200, kSection = 0x1000;
  std::string image(kHeaders * 2, '\0');
  auto& dos = *reinterpret_cast<IMAGE_DOS_HEADER*>(image.data());
  dos.e_magic = IMAGE_DOS_SIGNATURE;
  dos.e_lfanew = sizeof(IMAGE_DOS_HEADER);
  auto& nt = *reinterpret_cast<IMAGE_NT_HEADERS64*>(image.data() + dos.e_lfanew);
  nt.Signature = IMAGE_NT_SIGNATURE;
  nt.FileHeader.Machine = IMAGE_FILE_MACHINE_AMD64;
  nt.FileHeader.NumberOfSections = 1;
  nt.FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER64);
  nt.FileHeader.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_DLL | IMAGE_FILE_LARGE_ADDRESS_AWARE;
  IMAGE_OPTIONAL_HEADER64& optional = nt.OptionalHeader;
  optional.Magic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  optional.BaseOfCode = kSection;
  optional.SizeOfCode = kHeaders;
  optional.ImageBase = 0x180000000ull;
  optional.SectionAlignment = kSection;
  optional.FileAlignment = kHeaders;
  optional.MajorOperatingSystemVersion = optional.MajorSubsystemVersion = 6;
  optional.SizeOfImage = 2 * kSection;
  optional.SizeOfHeaders = kHeaders;
  optional.Subsystem = IMAGE_SUBSYSTEM_WINDOWS_GUI;
  optional.SizeOfStackReserve = optional.SizeOfHeapReserve = 0x100000;
  optional.SizeOfStackCommit = optional.SizeOfHeapCommit = 0x1000;
  optional.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
  auto& section = *reinterpret_cast<IMAGE_SECTION_HEADER*>(&nt + 1);
  std::memcpy(section.Name, ".text", 5);
  section.Misc.VirtualSize = kSection;
  section.VirtualAddress = kSection;
  section.SizeOfRawData = kHeaders;
  section.PointerToRawData = kHeaders;
  section.Characteristics = IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_READ;
  image[kHeaders] = '\xC3';  // ret
  return image;
}

void WriteEngineFile(const fs::path& folder, const std::string& bytes) {
  std::ofstream(folder / "node.dll", std::ios::binary) << bytes;
}

// The folder's entries and, for files, their bytes.
std::map<fs::path, std::string> Contents(const fs::path& folder) {
  std::map<fs::path, std::string> contents;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    contents[entry.path().filename()] = entry.is_regular_file() ? e2e::ReadFile(entry.path()) : "(not a file)";
  return contents;
}

// Every engine file that cannot be loaded ends in the error box naming the
// first function, with nothing in the folder changed, written or left behind.
// A link to nowhere is no file: the engine is deployed in its place (not
// through it) and the program runs.
TEST(BindingFailure, BrokenEngineFilesEndInTheErrorBoxAndALinkToNowhereIsReplaced) {
  using Prepare = std::function<void(const fs::path& folder)>;
  auto bytes = [](std::function<std::string()> make) -> Prepare {
    return [make](const fs::path& folder) { WriteEngineFile(folder, make()); };
  };
  auto fixture = [](const char* name) -> Prepare {
    return [name](const fs::path& folder) { fs::copy_file(e2e::FixtureLibrary(name), folder / "node.dll"); };
  };
  const std::string engine = e2e::ReadFile(e2e::BuiltEngine());
  auto engineStart = [&engine](size_t size) -> Prepare {
    return [&engine, size](const fs::path& folder) { WriteEngineFile(folder, engine.substr(0, size)); };
  };
  enum class End { ErrorBox, Runs };
  struct Case {
    const char* name;
    Prepare prepare;  // in a fresh run folder; none: the prepared folder of that name
    End end = End::ErrorBox;
  } cases[] = {
      {"not-a-library", bytes([] { return std::string("not a library"); })},
      {"empty-file", bytes([] { return std::string(); })},
      {"random-bytes", bytes([] { return NoiseBytes(64 << 10); })},
      {"mz-then-random", bytes([] { return "MZ" + NoiseBytes(64 << 10); })},
      {"engine-cut-to-1kb", engineStart(1 << 10)},
      {"engine-cut-to-4kb", engineStart(4 << 10)},
      {"engine-cut-in-half", engineStart(engine.size() / 2)},
      {"64-bit-library", bytes(SixtyFourBitLibrary)},
      {"lacks-first-function", fixture("no_engine")},
      {"entry-point-fails", fixture("dllmain_fails")},
      {"entry-point-crashes", fixture("dllmain_crashes")},
      {"needs-a-missing-library", fixture("missing_import")},
      {"folder-named-node.dll", [](const fs::path& f) { fs::create_directory(f / "node.dll"); }},
      {"e2e-dangling", nullptr, End::Runs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path folder = c.prepare ? e2e::MakeRunFolder(c.name) : PreparedFolder(c.name);
    if (c.prepare) c.prepare(folder);
    ASSERT_TRUE(fs::exists(folder / "qlookup.exe")) << "not prepared: the test run makes it";
    auto expected = Contents(folder);
    RunningProgram program(folder / "qlookup.exe");
    if (c.end == End::ErrorBox) {
      ExpectFatalError(program, L"wkeIsInitialize");
    } else {
      HWND window = program.WaitForMainWindow();
      ASSERT_NE(window, nullptr);
      CloseWithEsc(program, window);
      expected["node.dll"] = engine;
    }
    EXPECT_EQ(Contents(folder), expected) << "the folder holds what it should";
  }
}

TEST(BindingFailure, FolderThatCannotBeWrittenEndsInTheErrorBox) {
  fs::path folder = PreparedFolder("e2e-readonly");
  // Skips both when the folder was never prepared and when the marker says it can be written to
  // after all.
  if (!fs::exists(folder / "qlookup.exe") || fs::exists(folder / "writable"))
    GTEST_SKIP() << "no read-only folder: mounting is not allowed here";
  RunningProgram program(folder / "qlookup.exe");
  ExpectFatalError(program, L"wkeIsInitialize");
  // The box alone would not show that the folder refused the file; its absence does.
  EXPECT_FALSE(fs::exists(folder / "node.dll"));
}

TEST(BindingFailure, FullDiskLeavesNoPartialEngineBehind) {
  fs::path folder = PreparedFolder("e2e-full");
  // The marker "roomy" means the folder is not on a small file system, so the write would not run
  // out of space.
  if (!fs::exists(folder / "qlookup.exe") || fs::exists(folder / "roomy"))
    GTEST_SKIP() << "no small file system: mounting is not allowed here";
  RunningProgram program(folder / "qlookup.exe");
  ExpectFatalError(program, L"wkeIsInitialize");
  // A cut-short write is removed, so the next run tries again instead of
  // failing on a broken library forever.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// PATH for the programs this test starts, restored when the scope ends.
class ScopedPath {
 public:
  explicit ScopedPath(const fs::path& front) {
    wchar_t saved[32768];
    DWORD length = ::GetEnvironmentVariableW(L"PATH", saved, 32768);
    saved_.assign(saved, length < 32768 ? length : 0);
    ::SetEnvironmentVariableW(L"PATH", (front.wstring() + L";" + saved_).c_str());
  }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;
  ~ScopedPath() { ::SetEnvironmentVariableW(L"PATH", saved_.c_str()); }

 private:
  std::wstring saved_;
};

// When the engine beside the program cannot be loaded, a working engine planted
// on PATH is not loaded: the run ends in the error box, not in a main window.
// (The program's current directory is its own folder, so the folder it was
// started from is never searched either.)
TEST(BindingFailure, EnginePlantedOnPathIsNeverLoaded) {
  fs::path planted = e2e::MakeRunFolder("planted-engine");
  fs::copy_file(e2e::BuiltEngine(), planted / "node.dll");
  ScopedPath path(planted);
  {
    SCOPED_TRACE("a folder named node.dll beside the program");
    fs::path folder = e2e::MakeRunFolder("planted-on-path");
    fs::create_directory(folder / "node.dll");
    RunningProgram program(folder / "qlookup.exe");
    ExpectFatalError(program, L"wkeIsInitialize");
  }
  fs::path readOnly = PreparedFolder("e2e-readonly");
  if (!fs::exists(readOnly / "qlookup.exe") || fs::exists(readOnly / "writable"))
    GTEST_SKIP() << "no read-only folder: mounting is not allowed here";
  SCOPED_TRACE("a folder where nothing can be deployed");
  RunningProgram program(readOnly / "qlookup.exe");
  ExpectFatalError(program, L"wkeIsInitialize");
}

TEST(BindingFailure, MissingLaterFunctionFailsOnlyWhenFirstCalled) {
  fs::path folder = e2e::MakeRunFolder("partial-engine");
  // Has to be in place before the start; the program then uses this file and does not write its
  // own.
  fs::copy_file(e2e::FixtureLibrary("partial_engine"), folder / "node.dll");
  RunningProgram program(folder / "qlookup.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr) << "the program did not start with an engine lacking a later function";
  EXPECT_EQ(e2e::WindowText(window), L"") << "with no view the window stays empty";
  // Closing finalizes the engine: the first call of wkeFinalize.
  e2e::PressKey(window, VK_ESCAPE);
  // CloseWithEsc would not fit here: the exit code is the fatal one, not 0, and the box must be
  // dismissed before the process ends.
  ExpectFatalError(program, L"wkeFinalize");
}

// (Its caption is empty when it is made, as the in-process test shows; here
// the page title may already be there.)
TEST(MainWindow, OpensCentredAtItsSize) {
  fs::path folder = e2e::MakeRunFolder("main-window");
  RunningProgram program(folder / "qlookup.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  RECT r;
  ::GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 895);
  EXPECT_EQ(r.bottom - r.top, 659);
  // Integer division drops the half pixel: on a 1024 x 768 screen left is 129 / 2 = 64 and top is
  // 109 / 2 = 54.
  EXPECT_EQ(r.left, (::GetSystemMetrics(SM_CXSCREEN) - 895) / 2);
  EXPECT_EQ(r.top, (::GetSystemMetrics(SM_CYSCREEN) - 659) / 2);
  LONG style = ::GetWindowLongW(window, GWL_STYLE);
  // Compared with the bit itself and not with zero, because WS_CAPTION is two bits (WS_BORDER and
  // WS_DLGFRAME) and one of them alone would pass a non-zero test.
  for (LONG bit : {WS_THICKFRAME, WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_CLIPCHILDREN})
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  EXPECT_EQ(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_NE(::GetMenu(window), nullptr);
  CloseWithEsc(program, window);
}

TEST(MainWindow, SmallScreenGivesANegativePosition) {
  if (::GetSystemMetrics(SM_CXSCREEN) != 800 || ::GetSystemMetrics(SM_CYSCREEN) != 600)
    GTEST_SKIP() << "runs on an 800 x 600 screen only";
  fs::path folder = e2e::MakeRunFolder("small-screen");
  RunningProgram program(folder / "qlookup.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  RECT r;
  ::GetWindowRect(window, &r);
  EXPECT_EQ(r.left, -47);
  EXPECT_EQ(r.top, -29);
  EXPECT_EQ(r.right - r.left, 895) << "larger than the screen, but its own size";
  EXPECT_EQ(r.bottom - r.top, 659);
  CloseWithEsc(program, window);
}

TEST(KeyRules, EscClosesWhileShiftEscDoesNot) {
  fs::path folder = e2e::MakeRunFolder("key-rules");
  RunningProgram program(folder / "qlookup.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  // With a modifier the key takes the real input path, so the program sees Shift as held; a posted
  // message would not change the keyboard state.
  e2e::PressKey(window, VK_ESCAPE, VK_SHIFT);
  e2e::PressKey(window, VK_TAB);
  e2e::PressKey(window, VK_TAB, VK_SHIFT);
  // Here the timeout is the expected result: half a second passes and the process is still
  // running.
  EXPECT_EQ(program.WaitForExit(500), STILL_ACTIVE);
  EXPECT_TRUE(::IsWindow(window));
  // Plain Esc still has to work, which shows the window was handling keys and not merely stuck.
  CloseWithEsc(program, window);
}

}  // namespace

// Pages as a browser paints them: style sheets through the loader (with
// @import, cookies and the load callbacks, before the first paint), images
// of every format decoded and scaled, :hover restyling, and text drawn from
// faces that have its characters.
#include <wincodec.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "core/style.h"
#include "platform/fonts.h"
#include "platform/images.h"
#include "tests/integration/engine_fixture.h"
#include "tests/support/pixel_bitmap.h"

namespace integration {
namespace {

using Styling = EngineTest;

uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

// Whether two colours are within tolerance of each other in every channel.
bool Near(uint32_t pixel, uint32_t rgb, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((pixel >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

struct PaintLog {
  std::vector<std::string> begun, ended;
  int paints = 0;
  int blackPixels = 0;  // unstyled text would be black
};

TEST_F(Styling, SheetsComeThroughTheLoaderWithImportsAndCookiesBeforeTheFirstPaint) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/set-cookie?sheetcolor=cc00cc")));
  PaintLog log;
  api::wkeOnLoadUrlBegin(
      view,
      [](wkeWebView, void* param, const char* url, wkeNetJob) {
        static_cast<PaintLog*>(param)->begun.push_back(url);
        return false;
      },
      &log);
  api::wkeOnLoadUrlEnd(
      view,
      [](wkeWebView, void* param, const char* url, wkeNetJob, void*, int) {
        static_cast<PaintLog*>(param)->ended.push_back(url);
      },
      &log);
  api::wkeOnPaintUpdated(
      view,
      [](wkeWebView, void* param, HDC dc, int x, int y, int width, int height) {
        auto* record = static_cast<PaintLog*>(param);
        ++record->paints;
        PixelBitmap copy(width, height);
        BitBlt(copy.dc(), 0, 0, width, height, dc, x, y, SRCCOPY);
        for (int row = 0; row < height; ++row)
          for (int column = 0; column < width; ++column)
            if (Rgb(copy.At(column, row)) == 0) ++record->blackPixels;
      },
      &log);
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/styled")));
  EXPECT_EQ(finishes.back().result, WKE_LOADING_SUCCEEDED);
  PumpPending();
  std::vector<uint32_t> pixels = Snapshot();
  auto at = [&](int x, int y) { return Rgb(pixels[size_t(y) * kWidth + x]); };
  EXPECT_EQ(at(20, 29), 0xFFAA00u);  // #imported, from the sheet the first one imports
  EXPECT_EQ(at(20, 49), 0xCC00CCu);  // #cookie: the sheet was asked for with the page's cookie
  EXPECT_TRUE(Near(at(30, 69), 0x0000FF, 8));  // the image, scaled from 30 x 10 to 60 x 20
  EXPECT_EQ(at(70, 69), 0xFFFFFFu);
  EXPECT_GT(log.paints, 0);
  EXPECT_EQ(log.blackPixels, 0);  // no paint ever showed the page unstyled
  for (const char* part : {"/page/styled", "/css/styled", "/css/styled-base", "/cookie-css?name=sheetcolor",
                           "/image/30x10-0000ff.png"}) {
    std::string url = ServerUrl(part);
    EXPECT_NE(std::find(log.begun.begin(), log.begun.end(), url), log.begun.end()) << url;
    EXPECT_NE(std::find(log.ended.begin(), log.ended.end(), url), log.ended.end()) << url;
  }
}

TEST_F(Styling, SheetsComeThroughTheViewsProxy) {
  wkeProxy proxy{};
  proxy.type = 1;
  std::strcpy(proxy.hostname, "localhost");  // named unlike the target host, as in Http
  proxy.port = QLOOKUP_PROXY_PORT;
  api::wkeSetViewProxy(view, &proxy);
  const std::string sheet = "/css/styled?via=proxy-" + std::to_string(GetTickCount());
  ASSERT_TRUE(LoadUrl(ServerUrl("/respond?type=text/html&body=%3Clink%20rel%3Dstylesheet%20href%3D%22" + sheet +
                                "%22%3E%3Cdiv%20id%3Dimported%3E%3C%2Fdiv%3E")));
  std::vector<uint32_t> pixels = Snapshot();
  EXPECT_EQ(Rgb(pixels[size_t(9) * kWidth + 20]), 0xFFAA00u);  // #imported, styled by the sheet's import
  wkeProxy none{};
  api::wkeSetViewProxy(view, &none);
  ASSERT_TRUE(LoadUrl("http://127.0.0.1:" + std::to_string(QLOOKUP_PROXY_PORT) + "/proxy-log"));
  EXPECT_NE(std::string(api::wkeGetSource(view)).find(ServerUrl(sheet)), std::string::npos);
}

// A sheet's link hears its load (or error) event: pages that load their
// sheets for print and switch them to all from onload get them.
TEST_F(Styling, ALinkedSheetFiresLoadAndErrorEvents) {
  ASSERT_TRUE(LoadUrl(ServerUrl(
      "/respond?type=text/html&body=%3Clink%20rel%3Dstylesheet%20media%3Dprint%20href%3D%2Fcss%2Fstyled%20"
      "onload%3D%22this.media%3D%27all%27%3Bdocument.title%2B%3D%27load%27%22%3E"
      "%3Clink%20rel%3Dstylesheet%20href%3D%2Fno-such-sheet%20onerror%3D%22document.title%2B%3D%27error%27%22%3E"
      "%3Cdiv%20id%3Dimported%3E%3C%2Fdiv%3E")));
  ASSERT_TRUE(PumpUntil([&] { return Title() == "loaderror" || Title() == "errorload"; })) << Title();
  PumpPending();
  std::vector<uint32_t> pixels = Snapshot();
  EXPECT_EQ(Rgb(pixels[size_t(9) * kWidth + 20]), 0xFFAA00u);  // #imported, by the sheet now for all media
  // A preloaded sheet made the page's own from its onload.
  ASSERT_TRUE(LoadUrl(ServerUrl(
      "/respond?type=text/html&body=%3Clink%20rel%3Dpreload%20as%3Dstyle%20href%3D%2Fcss%2Fstyled%20"
      "onload%3D%22this.rel%3D%27stylesheet%27%3Bdocument.title%3D%27preloaded%27%22%3E"
      "%3Cdiv%20id%3Dimported%3E%3C%2Fdiv%3E")));
  ASSERT_TRUE(PumpUntil([&] { return Title() == "preloaded"; })) << Title();
  PumpPending();
  pixels = Snapshot();
  EXPECT_EQ(Rgb(pixels[size_t(9) * kWidth + 20]), 0xFFAA00u);
}

TEST_F(Styling, ASheetTheProgramTakesOverIsLeftOut) {
  api::wkeOnLoadUrlBegin(
      view, [](wkeWebView, void*, const char* url, wkeNetJob) { return std::string(url).find("/css/") != std::string::npos; },
      nullptr);
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/styled")));
  std::vector<uint32_t> pixels = Snapshot();
  EXPECT_NE(Rgb(pixels[size_t(29) * kWidth + 20]), 0xFFAA00u);  // neither sheet nor its import came
  EXPECT_EQ(finishes.back().result, WKE_LOADING_SUCCEEDED);
}

// An image file in one of the formats WIC writes, 16 x 8 pixels: red on the
// left, blue on the right; with a second frame (GIF) all green.
std::string EncodeImage(const GUID& format, bool secondFrame) {
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
    return {};
  std::string bytes;
  IStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  const UINT width = 16, height = 8;
  std::vector<uint32_t> pixels(width * height);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) pixels[y * width + x] = x < width / 2 ? 0xFFFF0000 : 0xFF0000FF;
  // Writes one frame of pixels; false when the encoder refuses.
  auto writeFrame = [&](const std::vector<uint32_t>& framePixels) {
    IWICBitmapFrameEncode* next = nullptr;
    IWICBitmap* source = nullptr;
    WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat32bppBGRA;
    bool ok = SUCCEEDED(encoder->CreateNewFrame(&next, nullptr)) && SUCCEEDED(next->Initialize(nullptr)) &&
              SUCCEEDED(next->SetSize(width, height)) && (next->SetPixelFormat(&pixelFormat), true) &&
              SUCCEEDED(factory->CreateBitmapFromMemory(
                  width, height, GUID_WICPixelFormat32bppBGRA, width * 4, width * height * 4,
                  reinterpret_cast<BYTE*>(const_cast<uint32_t*>(framePixels.data())), &source)) &&
              SUCCEEDED(next->WriteSource(source, nullptr)) && SUCCEEDED(next->Commit());
    if (source) source->Release();
    if (next) next->Release();
    return ok;
  };
  if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
      SUCCEEDED(factory->CreateEncoder(format, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) && writeFrame(pixels) &&
      (!secondFrame || writeFrame(std::vector<uint32_t>(width * height, 0xFF00FF00)))) {
    if (SUCCEEDED(encoder->Commit())) {
      HGLOBAL memory;
      GetHGlobalFromStream(stream, &memory);
      STATSTG stat{};
      stream->Stat(&stat, STATFLAG_NONAME);
      const char* data = static_cast<const char*>(GlobalLock(memory));
      bytes.assign(data, size_t(stat.cbSize.QuadPart));
      GlobalUnlock(memory);
    }
  }
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  factory->Release();
  return bytes;
}

// How many frames WIC reads in an image file.
UINT FrameCount(const std::string& bytes) {
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
    return 0;
  UINT count = 0;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  if (SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                             DWORD(bytes.size()))) &&
      SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)))
    decoder->GetFrameCount(&count);
  if (decoder) decoder->Release();
  if (stream) stream->Release();
  factory->Release();
  return count;
}

TEST_F(Styling, ImagesOfEveryFormatAreDecodedAndScaledToTheirBox) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  struct Format {
    const char* name;
    GUID guid;
    int tolerance;  // JPEG's colours are near, not exact
    bool secondFrame;  // a GIF shows its first frame
  };
  const Format formats[] = {{"png", GUID_ContainerFormatPng, 0, false},
                            {"jpg", GUID_ContainerFormatJpeg, 40, false},
                            {"gif", GUID_ContainerFormatGif, 8, true},  // the encoder's palette is near too
                            {"bmp", GUID_ContainerFormatBmp, 0, false}};
  std::string page = "<!DOCTYPE html><body style='margin:0'>";
  for (const Format& format : formats) {
    std::string bytes = EncodeImage(format.guid, format.secondFrame);
    ASSERT_FALSE(bytes.empty()) << format.name;
    EXPECT_EQ(FrameCount(bytes), format.secondFrame ? 2u : 1u) << format.name;
    std::ofstream(std::string(directory) + "qlookup-image." + format.name, std::ios::binary) << bytes;
    page += std::string("<img style='display:block' width=64 height=20 src='qlookup-image.") + format.name + "'>";
  }
  // An image that fails shows its alt text, cut at its box.
  page += "<img style='display:block' width=40 height=20 alt='Alternative text far too long' src='nothing.png'>";
  // Sized by CSS alone, smaller than the picture: its pixels averaged down.
  page += "<img style='display:block; width:8px; height:4px' src='qlookup-image.png'>";
  std::string path = std::string(directory) + "qlookup-images.html";
  std::ofstream(path, std::ios::binary) << page;
  api::wkeLoadFileW(view, Wide(path).c_str());
  ASSERT_TRUE(WaitForLoad());
  std::vector<uint32_t> pixels = Snapshot();
  auto at = [&](int x, int y) { return Rgb(pixels[size_t(y) * kWidth + x]); };
  for (size_t i = 0; i < std::size(formats); ++i) {
    int y = int(i) * 20 + 10;
    EXPECT_TRUE(Near(at(8, y), 0xFF0000, formats[i].tolerance)) << formats[i].name << std::hex << " " << at(8, y);
    EXPECT_TRUE(Near(at(56, y), 0x0000FF, formats[i].tolerance)) << formats[i].name << std::hex << " " << at(56, y);
    EXPECT_EQ(at(70, y), 0xFFFFFFu) << formats[i].name;  // the box ends at 64
  }
  int inside = 0, outside = 0;
  for (int y = 80; y < 100; ++y)
    for (int x = 0; x < 120; ++x)
      if (at(x, y) != 0xFFFFFF) (x < 40 ? inside : outside)++;
  EXPECT_GT(inside, 20);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(at(1, 101), 0xFF0000u);
  EXPECT_EQ(at(6, 101), 0x0000FFu);
  EXPECT_EQ(at(9, 101), 0xFFFFFFu);
  EXPECT_EQ(at(1, 105), 0xFFFFFFu);
  for (const Format& format : formats) DeleteFileA((std::string(directory) + "qlookup-image." + format.name).c_str());
  DeleteFileA(path.c_str());
}

// A BMP of width x height pixels whose run-length data ends at once: a
// few bytes for any size.
std::string RunLengthBmp(int width, int height) {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  const RGBQUAD palette{0, 0, 255, 0};
  const unsigned char endOfBitmap[2] = {0, 1};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info) + sizeof(palette);
  file.bfSize = file.bfOffBits + sizeof(endOfBitmap);
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 8;
  info.biCompression = BI_RLE8;
  info.biSizeImage = sizeof(endOfBitmap);
  info.biClrUsed = 1;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
  bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
  bytes.append(reinterpret_cast<const char*>(&palette), sizeof(palette));
  bytes.append(reinterpret_cast<const char*>(endOfBitmap), sizeof(endOfBitmap));
  return bytes;
}

// Bytes that are no picture, and pictures of more pixels than are kept, are
// refused; the others come out as their pixels.
TEST(Images, WhatIsNoPictureOrTooLargeIsRefused) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;  // 0: refused
  };
  const Case cases[] = {
      {"a PNG", EncodeImage(GUID_ContainerFormatPng, false), 16, 8},
      {"a BMP", RunLengthBmp(64, 32), 64, 32},
      {"a BMP at the limit", RunLengthBmp(4096, 4096), 4096, 4096},
      {"a BMP past the limit", RunLengthBmp(4097, 4096), 0, 0},
      {"text", "<html>not found</html>", 0, 0},
      {"nothing", "", 0, 0},
  };
  for (const Case& c : cases) {
    standin::DecodedImage image;
    EXPECT_EQ(standin::DecodeImage(c.bytes, &image), c.width > 0) << c.name;
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    EXPECT_EQ(image.pixels.size(), size_t(c.width) * size_t(c.height)) << c.name;
  }
}

TEST_F(Styling, HoverRulesFollowTheMouse) {
  ASSERT_TRUE(LoadHtml(L"<!DOCTYPE html><style>body{margin:0} a{display:block;width:100px;height:30px}"
                       L" a:hover{background:#ff0000}</style><a href='#x'>link</a>"));
  auto corner = [&] { return Rgb(Snapshot()[size_t(25) * kWidth + 95]); };
  EXPECT_EQ(corner(), 0xFFFFFFu);
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 50, 15, 0);
  PumpPending();
  EXPECT_EQ(corner(), 0xFF0000u);
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 300, 200, 0);
  PumpPending();
  EXPECT_EQ(corner(), 0xFFFFFFu);
}

// Controls the page styles: a button in its background colour with rounded
// corners and no frame of its own, a field in the page's border colour with
// its placeholder in grey (an unstyled one in its own grey frame), a field as
// wide as size average characters and one widest character.
TEST_F(Styling, ControlsTakeThePagesLookAndShowPlaceholders) {
  ASSERT_TRUE(LoadHtml(L"<!DOCTYPE html><style>body{margin:0} input,button{margin:0; vertical-align:top}</style>"
                       L"<button style='background-color:#f5b800; border:0; border-radius:4px; padding:4px 14px'>"
                       L"Go</button><br><input size=10 style='border:2px solid #1d4f91; padding:4px; color:red'"
                       L" placeholder='xxxxxxxx'>"));
  std::vector<uint32_t> pixels = Snapshot();
  auto at = [&](int x, int y) { return Rgb(pixels[size_t(y) * kWidth + x]); };
  EXPECT_EQ(at(0, 10), 0xF5B800u);  // the button's left edge: its background, no frame
  EXPECT_EQ(at(3, 10), 0xF5B800u);
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);   // a rounded corner
  int buttonHeight = 0;
  while (buttonHeight < kHeight && at(3, buttonHeight) == 0xF5B800u) ++buttonHeight;
  // The field below: its 2px border all round, and as wide as browsers make it.
  const int top = buttonHeight + 1;
  EXPECT_EQ(at(0, top), 0x1D4F91u);
  EXPECT_EQ(at(1, top + 5), 0x1D4F91u);
  EXPECT_EQ(at(2, top + 5), 0xFFFFFFu);
  int width = 0;
  while (width < kWidth && at(width, top) == 0x1D4F91u) ++width;
  standin::FontSpec font;
  font.sizePx = 13;
  font.family = standin::InternFontFamily("sans-serif");
  int average = 0, widest = 0;
  standin::SharedFonts().CharWidths(font, &average, &widest);
  EXPECT_GT(average, 0);
  EXPECT_EQ(width, 10 * average + (widest - average) + 12);
  int grey = 0, red = 0;
  for (int y = top; y < top + 40 && y < kHeight; ++y)
    for (int x = 0; x < width; ++x) {
      grey += at(x, y) == 0x757575u;
      red += Near(at(x, y), 0xFF0000, 60);
    }
  EXPECT_GT(grey, 10);  // the placeholder, not in the field's text colour
  EXPECT_EQ(red, 0);
}

// A no-break space is drawn as a space, not as a missing glyph's box.
TEST_F(Styling, NoBreakSpacesLookLikeSpaces) {
  ASSERT_TRUE(LoadHtml(L"<p>a&nbsp;b&nbsp;&nbsp;c</p>"));
  std::vector<uint32_t> withNbsp = Snapshot();
  ASSERT_TRUE(LoadHtml(L"<p style='white-space:pre'>a b  c</p>"));
  EXPECT_EQ(Snapshot(), withNbsp);
}

int CALLBACK NoteFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM names) {
  reinterpret_cast<std::set<std::wstring>*>(names)->insert(font->lfFaceName);
  return 1;
}

std::set<std::wstring> InstalledFaces() {
  std::set<std::wstring> installed;
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &query, NoteFace, reinterpret_cast<LPARAM>(&installed), 0);
  DeleteDC(dc);
  return installed;
}

// Small bold Chinese from a face without a bold keeps every stroke of the
// regular text (it is the regular glyphs made thicker), at every size the
// face draws pixel by pixel.
TEST_F(Styling, SmallBoldChineseKeepsTheStrokesOfTheRegular) {
  if (!InstalledFaces().count(L"WenQuanYi Zen Hei Sharp")) GTEST_SKIP() << "no Sharp CJK face";
  for (int size : {12, 13, 14, 15, 16}) {
    auto page = [&](const wchar_t* weight) {
      return L"<!DOCTYPE html><body style='margin:0'><div style=\"font:" + std::wstring(weight) + L" " +
             std::to_wstring(size) + L"px 'WenQuanYi Zen Hei'\">\u67E5\u9898\u7269\u7406</div>";
    };
    ASSERT_TRUE(LoadHtml(page(L"normal").c_str()));
    std::vector<uint32_t> regular = Snapshot();
    ASSERT_TRUE(LoadHtml(page(L"bold").c_str()));
    std::vector<uint32_t> bold = Snapshot();
    int strokes = 0, kept = 0, thicker = 0;
    for (size_t i = 0; i < regular.size(); ++i) {
      strokes += Rgb(regular[i]) == 0;
      kept += Rgb(regular[i]) == 0 && Rgb(bold[i]) == 0;
      thicker += Rgb(bold[i]) != 0xFFFFFF;
    }
    EXPECT_GT(strokes, 100) << size;
    EXPECT_EQ(kept, strokes) << size;
    EXPECT_GT(thicker, strokes + strokes / 4) << size;
  }
}

// Text from the face small Chinese comes from ends where layout measured it:
// a background behind Latin letters or punctuation ends at its last
// character, not some pixels further on, at the sizes the face draws pixel
// by pixel.
TEST_F(Styling, TextInTheSharpCjkFaceEndsWhereItsBackgroundDoes) {
  if (!InstalledFaces().count(L"WenQuanYi Zen Hei Sharp")) GTEST_SKIP() << "no Sharp CJK face";
  for (int size : {12, 14, 16}) {
    for (const wchar_t* text : {L"11111111", L"aaaaaaaa", L"\u884C\uFF1A\uFF1A\uFF1A1"}) {
      ASSERT_TRUE(LoadHtml(L"<!DOCTYPE html><body style='margin:0'><p style=\"margin:0; font:" + std::to_wstring(size) +
                           L"px 'WenQuanYi Zen Hei'\"><span style='background:#cfc'>" + text +
                           L"</span><span style='background:#00f; color:#fff'>\u884C</span></p>"));
      std::vector<uint32_t> pixels = Snapshot();
      int backgroundEnd = -1, inkEnd = -1;
      for (int row = 0; row < size; ++row)
        for (int column = 0; column < kWidth; ++column) {
          uint32_t pixel = Rgb(pixels[size_t(row) * kWidth + column]);
          if (pixel == 0xCCFFCC) backgroundEnd = std::max(backgroundEnd, column);
          if (Near(pixel, 0, 0x9F)) inkEnd = std::max(inkEnd, column);  // the blue span holds no dark ink
        }
      ASSERT_GE(inkEnd, 0) << size;
      EXPECT_LE(backgroundEnd - inkEnd, 3) << size << " " << Narrow(text);
    }
  }
}

// The characters a face lacks come from one that has them; small Chinese
// text comes from the face that keeps its strokes; bold is a real bold face.
TEST(Fonts, EveryCharacterComesFromAFaceThatHasIt) {
  standin::Fonts& fonts = standin::SharedFonts();
  HDC dc = CreateCompatibleDC(nullptr);
  std::set<std::wstring> installed;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &query, NoteFace, reinterpret_cast<LPARAM>(&installed), 0);
  for (const char* text : {"\xE7\x89\xA9\xE7\x90\x86", "\xE2\x80\xA2", "\xE2\x97\xA6", "\xE2\x96\xAA", "abc"}) {
    for (int size : {12, 13, 16, 24}) {
      standin::FontSpec font;
      font.sizePx = size;
      std::wstring wide;
      std::vector<standin::Fonts::Run> runs;
      fonts.Shape(text, font, &wide, &runs);
      ASSERT_GE(runs.size(), 2u) << text;
      for (size_t i = 0; i + 1 < runs.size(); ++i) {
        HGDIOBJ previous = SelectObject(dc, runs[i].font);
        std::vector<WORD> glyphs(runs[i].end - runs[i].begin);
        GetGlyphIndicesW(dc, wide.data() + runs[i].begin, int(glyphs.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        wchar_t face[LF_FACESIZE];
        GetTextFaceW(dc, LF_FACESIZE, face);
        SelectObject(dc, previous);
        EXPECT_TRUE(std::none_of(glyphs.begin(), glyphs.end(), [](WORD g) { return g == 0xFFFF; }))
            << text << " at " << size;
        if (text[0] == '\xE7' && installed.count(L"WenQuanYi Zen Hei Sharp") && !installed.count(L"Microsoft YaHei")) {
          EXPECT_EQ(std::wstring(face), L"WenQuanYi Zen Hei Sharp") << size;
        }
      }
    }
  }
  // A page that names a face Wine stands a Zen Hei in for still
  // gets the Sharp one.
  if (installed.count(L"WenQuanYi Zen Hei Sharp") && !installed.count(L"Microsoft YaHei")) {
    for (const char* family : {"SimSun", "\xE5\xAE\x8B\xE4\xBD\x93", "'WenQuanYi Zen Hei', serif"}) {
      standin::FontSpec font;
      font.sizePx = 13;
      font.family = standin::InternFontFamily(family);
      EXPECT_EQ(fonts.PrimaryFace(font), L"WenQuanYi Zen Hei Sharp") << family;
    }
  }
  std::wstring wide;
  std::vector<standin::Fonts::Run> runs;
  fonts.Shape("a\xC2\xA0" "b", standin::FontSpec{}, &wide, &runs);
  EXPECT_EQ(wide, L"a b");
  // Bold Latin text is drawn from the family's bold face.
  standin::FontSpec bold;
  bold.bold = true;
  fonts.Shape("Bold", bold, &wide, &runs);
  HGDIOBJ previous = SelectObject(dc, runs[0].font);
  std::vector<char> buffer(GetOutlineTextMetricsW(dc, 0, nullptr));
  auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
  ASSERT_FALSE(buffer.empty());
  GetOutlineTextMetricsW(dc, UINT(buffer.size()), metrics);
  std::wstring style(reinterpret_cast<const wchar_t*>(buffer.data() + size_t(metrics->otmpStyleName)));
  SelectObject(dc, previous);
  EXPECT_NE(style.find(L"Bold"), std::wstring::npos);
  EXPECT_EQ(runs[0].advances, nullptr);  // drawn as it is, not thickened again
  DeleteDC(dc);
}

}  // namespace
}  // namespace integration

// Decoding images with WIC.
#include "platform/images.h"

#include <windows.h>
#include <wincodec.h>

#include "platform/owner.h"

namespace standin {
namespace {

// Decodes an image file's bytes into premultiplied 32-bit pixels through WIC, with one factory
// shared by all decodes. The factory is made at the first decode and kept; each decode then passes
// the bytes through stream, decoder, first frame and format converter, and fills the caller's
// image only after every step succeeded. Releasing drops the factory and undoes the COM
// initialization if it was made here.
struct ImagingState {
  Com<IWICImagingFactory> factory;
  bool comInitialized = false;  // by this part, to be undone at the end
};

ImagingState& State() {
  static ImagingState state;
  return state;
}

IWICImagingFactory* Factory() {
  ImagingState& state = State();
  if (state.factory) return state.factory.get();
  IWICImagingFactory* factory = nullptr;
  HRESULT status = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(&factory));
  // COM is initialized here only when the thread has none yet. S_FALSE counts as well as S_OK,
  // since both must be balanced by a CoUninitialize.
  if (status == CO_E_NOTINITIALIZED) {
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    state.comInitialized = init == S_OK || init == S_FALSE;
    status = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  }
  if (FAILED(status) || !factory) return nullptr;
  state.factory = Com<IWICImagingFactory>::Adopt(factory);
  return factory;
}

}  // namespace

bool DecodeImage(std::string_view bytes, DecodedImage* out) {
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
  IWICImagingFactory* factory = Factory();
  if (!factory) return false;
  Com<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          static_cast<DWORD>(bytes.size()))))
    return false;
  Com<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out())))
    return false;
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.Out()))) return false;
  Com<IWICBitmapSource> converted;
  if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.get(), converted.Out()))) return false;
  UINT width = 0, height = 0;
  if (FAILED(converted->GetSize(&width, &height)) || width == 0 || height == 0) return false;
  // Multiplied in 64 bits, so huge dimensions cannot wrap past the limit: 4096 x 4096 is exactly
  // 16,777,216 and passes, 4097 x 4096 does not. The limit also keeps the byte counts below within
  // a UINT.
  if (int64_t(width) * height > kMaxImagePixels) return false;
  DecodedImage image;
  image.width = int(width);
  image.height = int(height);
  image.pixels.resize(size_t(width) * height);
  if (FAILED(converted->CopyPixels(nullptr, width * 4, width * height * 4,
                                   reinterpret_cast<BYTE*>(image.pixels.data()))))
    return false;
  *out = std::move(image);
  return true;
}

void ReleaseImages() {
  ImagingState& state = State();
  // The factory must be released while COM is still up, so this comes before CoUninitialize.
  state.factory = {};
  if (state.comInitialized) CoUninitialize();
  state.comInitialized = false;
}

}  // namespace standin

// ImageDecodersDxe: the platform's five image decoders.
#pragma once

#include "include/image_decoders.h"

namespace qyx::board {

class ImageDecoders {
 public:
  ImageDecoders();

  EFI_STATUS Start();

 private:
  BmpDecoderProtocol bmp_;
  JpegDecoderProtocol jpeg_;
  Format4DecoderProtocol png_;
  TgaDecoderProtocol tga_;
  GifDecoderProtocol gif_;
};

}  // namespace qyx::board

// A screen of 20 rows of text and images, for the host and for the board.
#pragma once

#include "displayengine/toolkit/layouts/frame.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/toolkit/toolkit.h"

namespace qyx::test {

inline constexpr int SampleRowCount = 20;

inline constexpr StringView SamplePage =
    u"<VerticalLayout background-color='0xFFFFFFFF' padding='20,70,20,70' child-padding='4'/>";

inline constexpr StringView SampleRow =
    uR"(
  <HorizontalLayout height='48' background-color='0xFFF3F3F3' padding='4,20,4,20' child-padding='20'>
    <Texture width='40' background-image='@K07Success' background-image-style='stretch'/>
    <Label width='420' font-size='24' textcolor='0xFF0F75BC' text-align='singleline'
           text='Processor Virtualization Support'/>
    <Label font-size='24' textcolor='0xFF515151' text-align='singleline' text-overflow='ellipsis'
           text='Lets one processor run several operating systems side by side, each in its own machine'/>
    <Label name='Value' width='160' font-size='24' text-align='singleline' text='Enabled'/>
    <Texture width='40' background-image='@K07DropdownButton'/>
    <Switch width='120' height='36' checkboxvalue='true' switch-textcolor='0xFFFFFFFF'/>
  </HorizontalLayout>)";

// The window manager must have been started.
inline Result<canvas::Frame*> ShowSamplePage(Size screen) {
  TRY(canvas::StartToolkit());
  TRY(canvas::RegisterClasses(canvas::ToolkitClasses()));
  auto* frame = canvas::CreateFrame<canvas::Frame>(RectAt({}, screen));
  canvas::Control* page = frame != nullptr ? canvas::LoadMarkup(SamplePage, *frame) : nullptr;
  if (page == nullptr)
    return EFI_OUT_OF_RESOURCES;
  for (int row = 0; row < SampleRowCount; ++row)
    canvas::LoadMarkup(SampleRow, *page);
  return frame;
}

}  // namespace qyx::test

/*
 * Describes a color as a word followed by its three channels cut to 5 bits. The word is judged on
 * the full 8-bit color, so equal numbers can come with different words: 176 in all channels is
 * "grey", 180 "light grey", and both print 22.
 */
#include "ui/color_words.h"

#include <QColor>
#include <QObject>
#include <QString>

namespace quillon {

namespace {

// A plain word for a color, by hue, saturation and brightness.
QString ColorWord(const QColor& color) {
  const int hue = color.hsvHue();  // -1 for greys
  const int saturation = color.hsvSaturation();
  const int value = color.value();
  // Tested before hue, so that a fully saturated (39, 0, 0) is black too, not dark red.
  if (value < 40) return QObject::tr("black");
  if (hue < 0 || saturation < 40) {
    if (value >= 240) return QObject::tr("white");
    if (value >= 180) return QObject::tr("light grey");
    if (value >= 100) return QObject::tr("grey");
    return QObject::tr("dark grey");
  }
  QString word;
  // Red lies across the end of the hue circle, hence two ranges.
  if (hue < 15 || hue >= 335) {
    word = QObject::tr("red");
  } else if (hue < 45) {
    // Returns at once, or a value under 128 would make it "dark brown".
    if (value < 150) return QObject::tr("brown");
    word = QObject::tr("orange");
  } else if (hue < 70) {
    word = QObject::tr("yellow");
  } else if (hue < 160) {
    word = QObject::tr("green");
  } else if (hue < 200) {
    word = QObject::tr("cyan");
  } else if (hue < 250) {
    word = QObject::tr("blue");
  } else if (hue < 290) {
    word = QObject::tr("purple");
  } else {
    word = QObject::tr("magenta");
  }
  // Darkness wins over paleness: a color both dim and weakly saturated is only "dark".
  if (value < 128) return QObject::tr("dark %1").arg(word);
  if (saturation < 128) return QObject::tr("light %1").arg(word);
  return word;
}

}  // namespace

QString ColorDescription(const QColor& color) {
  const int red = color.red() >> 3;
  const int green = color.green() >> 3;
  const int blue = color.blue() >> 3;
  return QObject::tr("%1: red %2, green %3, blue %4")
      .arg(ColorWord(color))
      .arg(red)
      .arg(green)
      .arg(blue);
}

}  // namespace quillon

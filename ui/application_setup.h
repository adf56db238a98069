// What the program sets up between creating its QApplication and building
// its window. The start-up benchmarks call the same, so that they measure
// the start that users get.

#ifndef QUILLON_UI_APPLICATION_SETUP_H_
#define QUILLON_UI_APPLICATION_SETUP_H_

namespace quillon {

// Names the program to the desktop (its desktop entry, under which the
// task bar groups its window), gives it its window icon, and loads the
// image plugins as LoadImagePluginsInBackground() does (on Linux, on the
// worker that decodes the icon, after it, and the picture of
// CacheFirstPaintPictures() before it); keeps no settings
// (KeepNoSettings()); waits for ReadFontConfigInBackground() if it was
// started. Call it once the QApplication exists.
void SetUpApplication();

// The Fusion style draws every group box's frame from a picture that it
// loads through QPixmap, whose reader asks every image-format plugin
// whether it knows the file, on the window's thread, waiting meanwhile for
// any plugin being loaded on another. SetUpApplication() has the picture
// decoded as PNG on the icon's worker; called on the window's thread
// after it and before the window's first paint, this waits for it and
// puts it in QPixmapCache where the style's load finds it: the same
// pixels. Elsewhere (Windows), and without SetUpApplication(), it does
// nothing.
void CacheFirstPaintPictures();

// Fontconfig, on which Qt's font database stands on Linux, reads its
// configuration and its font caches when it is first used: 10 ms and more,
// on the window's thread when the window asks for its font. Called first
// thing in main(), before the QApplication, this has them read on a thread
// of its own while Qt connects to the display. Where Qt has no fontconfig
// (Windows), it does nothing.
void ReadFontConfigInBackground();

// The tool remembers nothing between runs, and Qt must not remember for
// it: its file dialog keeps its history and last folder in the user's
// settings (the organization "QtProject": ~/.config/QtProject.conf on
// Linux). This points Qt's settings at no place, before any dialog reads
// or writes them. On Windows, where they are registry keys, the Qt build
// keeps the dialog from storing them.
void KeepNoSettings();

// Qt reads no image before it has loaded every image-format plugin
// installed and asked each whether it reads that format: a few libraries,
// a JPEG decoder among them, and milliseconds of dynamic linking. The
// window's first paint reads images (the style draws the group frames from
// a picture). This loads the plugins on a worker of
// QThreadPool::globalInstance() while the window is being built, so that
// the first paint finds them loaded; that pool's waitForDone() waits for
// it. Where Qt is linked statically, its plugins are inside the program,
// loaded already, and this does nothing.
void LoadImagePluginsInBackground();

}  // namespace quillon

#endif  // QUILLON_UI_APPLICATION_SETUP_H_

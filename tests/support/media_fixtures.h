#pragma once

#include <QString>

// Media files the tests make with Debian's tools (ffmpeg, qpdf) instead of carrying
// them. Each returns the written file's path, or an empty path when the tool is missing
// or failed (its output goes to the test's log).
namespace MediaFixtures {

// An H.264/AAC MP4 of a moving test picture and a tone.
QString video(const QString &directory, const QString &name, double seconds);
// A sine tone; the codec follows the name's extension (".m4a", ".mp3", ".wav", ...).
QString audio(const QString &directory, const QString &name, double seconds);
// A one-page PDF, encrypted with `password` when it is not empty.
QString pdf(const QString &directory, const QString &name, const QString &password = {});

}  // namespace MediaFixtures

#pragma once
// The 192 x 192 picture shown while no video is ready: a strip of film with
// its frames empty, crossed out, drawn by the program.  User-interface
// thread (a QPixmap).

#include <QPixmap>

namespace dd {

QPixmap NoVideoPicture();

} // namespace dd

import QtQuick3D

// A scene node; the mirror moves and turns it.
Node {}

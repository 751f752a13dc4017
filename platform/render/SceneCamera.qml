import QtQuick3D

// A scene camera; the mirror sets its lens.
PerspectiveCamera {}

import QtQuick3D

// An omnidirectional scene light; the mirror sets its colour, brightness and shadows.
PointLight {}

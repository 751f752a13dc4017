import QtQuick3D

// A node's geometry; the mirror sets its shape and its material.
Model {}

import QtQuick

// A turning progress ring.
Item {
    id: spinner
    property int size: 20
    property color color: Theme.primary
    property bool running: visible

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Loading")

    UiIcon {
        anchors.centerIn: parent
        name: "loader-circle"
        size: spinner.size
        color: spinner.color
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}

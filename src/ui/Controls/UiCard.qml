import QtQuick

// A rounded surface with the card colour and a hairline border.
Rectangle {
    radius: 12
    color: Theme.card
    border.width: 1
    border.color: Theme.border
}

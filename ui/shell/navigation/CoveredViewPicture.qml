import QtQuick

// A covered view drawn in its place while the navigator hides it from screen readers (see
// coveredviews.h): taken while `live`, then kept as it is, with the place and size the
// view had then.
ShaderEffectSource {
    required property Item view

    sourceItem: view
    hideSource: false
}

#pragma once

#include <QColor>

// The form's own colours, which its widgets paint with as well as its pages.
namespace morvane::colours {

// The background of every tab page.
inline const QColor page{252, 252, 254};
// The about page's text colour, which its links share.
inline const QColor violet{144, 0, 255};

} // namespace morvane::colours

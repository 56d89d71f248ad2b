/*
 * A single table of object names for every named control of the main window and the editor window,
 * grouped by the tab or pane each control sits on. Each value must match a widget's objectName
 * exactly, so renaming a widget means changing its entry here. The numbers inside the names follow
 * no order a test could compute from neighbouring entries. Every value is distinct except
 * editorBox, which repeats videoPath, so such a lookup has to start from the window it belongs to.
 */
#pragma once

// Every named control of the windows, by what it is on the form. The values are the widgets'
// object names, which tests pass to findChild; a test names a control only through this table.

#include <QString>

namespace morvane::test::controls {

// The main window and its tabs.
inline const QString window = QStringLiteral("窗口");
// Inline variables: every file that includes this header shares one QString per entry rather than
// keeping a copy of its own.
inline const QString tabs = QStringLiteral("高级选择夹1");

// " 主要 ": the video and how it is loaded.
inline const QString videoPath = QStringLiteral("编辑框1");
// The video group's controls carry unrelated numbers, so each one is reached through its own entry
// and never by counting up from videoPath.
inline const QString chooseVideo = QStringLiteral("按钮2");
inline const QString videoInfo = QStringLiteral("按钮之视频信息");
inline const QString videoDrop = QStringLiteral("拖放对象1");
inline const QString loaderFrame = QStringLiteral("分组框9");
inline const QString loader = QStringLiteral("组合框4");
inline const QString frameRateFrame = QStringLiteral("分组框4");
inline const QString frameRate = QStringLiteral("组合框1");
inline const QString colourSpaceFrame = QStringLiteral("分组框10");
inline const QString colourSpace = QStringLiteral("组合框2");

// " 主要 ": crop and resize.
inline const QString cropFrame = QStringLiteral("分组框2");
// The switch is listed first in its group, followed by the group's fields in the order the form's
// comment describes, then the fragment box.
inline const QString cropSwitch = QStringLiteral("选择框1");
inline const QString cropLeft = QStringLiteral("编辑框6");
inline const QString cropTop = QStringLiteral("编辑框7");
inline const QString cropRight = QStringLiteral("编辑框8");
inline const QString cropBottom = QStringLiteral("编辑框9");
inline const QString cropFragment = QStringLiteral("编辑框10");
inline const QString resizeFrame = QStringLiteral("分组框1");
inline const QString resizeSwitch = QStringLiteral("选择框2");
inline const QString resizeWidth = QStringLiteral("编辑框12");
inline const QString resizeHeight = QStringLiteral("编辑框13");
inline const QString resizeFragment = QStringLiteral("编辑框14");

// " 主要 ": the three text subtitle rows and the image subtitle row.
inline const QString textSubFrame = QStringLiteral("分组框3");
inline const QString textSubSwitch = QStringLiteral("选择框4");
inline const QString textSub1Label = QStringLiteral("标签3");
inline const QString textSub2Label = QStringLiteral("标签4");
inline const QString textSub3Label = QStringLiteral("标签5");
inline const QString textSub1Path = QStringLiteral("编辑框2");
// The second and third path boxes are numbered 18 and 17, the reverse of their rows; only this
// table ties each name to its row.
inline const QString textSub2Path = QStringLiteral("编辑框18");
inline const QString textSub3Path = QStringLiteral("编辑框17");
inline const QString textSub1Picker = QStringLiteral("按钮3");
inline const QString textSub2Picker = QStringLiteral("按钮8");
inline const QString textSub3Picker = QStringLiteral("按钮9");
inline const QString textSub1Drop = QStringLiteral("拖放对象2");
inline const QString textSub2Drop = QStringLiteral("拖放对象3");
inline const QString textSub3Drop = QStringLiteral("拖放对象4");
inline const QString vobSubFrame = QStringLiteral("分组框5");
inline const QString vobSubSwitch = QStringLiteral("选择框5");
inline const QString vobSubLabel = QStringLiteral("标签7");
inline const QString vobSubPath = QStringLiteral("编辑框24");
inline const QString vobSubPicker = QStringLiteral("按钮10");
inline const QString vobSubDrop = QStringLiteral("拖放对象5");

// " 滤镜 ": borders.
inline const QString bordersFrame = QStringLiteral("分组框6");
inline const QString bordersSwitch = QStringLiteral("选择框3");
inline const QString bordersLeft = QStringLiteral("编辑框4");
inline const QString bordersTop = QStringLiteral("编辑框5");
// Left and top use low numbers while right and bottom jump to 26 and 27; a number says nothing
// about which tab a control is on.
inline const QString bordersRight = QStringLiteral("编辑框26");
inline const QString bordersBottom = QStringLiteral("编辑框27");
inline const QString bordersFragment = QStringLiteral("编辑框28");

// " 滤镜 ": sharpen and denoise.
inline const QString filtersFrame = QStringLiteral("分组框8");
inline const QString sharpenSwitch = QStringLiteral("选择框7");
inline const QString sharpenAmount = QStringLiteral("编辑框30");
inline const QString sharpenFragment = QStringLiteral("编辑框31");
inline const QString sharpenHint = QStringLiteral("标签8");
inline const QString denoiseSwitch = QStringLiteral("选择框6");
// Denoise has no amount field of its own, only its switch, its fragment box and the add button
// listed next.
inline const QString denoiseFragment = QStringLiteral("编辑框29");
inline const QString denoiseAdd = QStringLiteral("按钮4");

// " 滤镜 ": Tweak.
inline const QString tweakFrame = QStringLiteral("分组框12");
inline const QString tweakSwitch = QStringLiteral("选择框11");
// The four Tweak fields are numbered in the same order as their entries here, one of the few runs
// in this table that is consecutive.
inline const QString tweakHue = QStringLiteral("编辑框52");
inline const QString tweakSaturation = QStringLiteral("编辑框53");
inline const QString tweakBrightness = QStringLiteral("编辑框54");
inline const QString tweakContrast = QStringLiteral("编辑框55");
inline const QString tweakExplanation = QStringLiteral("标签27");
inline const QString tweakFragment = QStringLiteral("编辑框56");

// " 其他 ": the segment calculator's inputs.
inline const QString calculatorFrame = QStringLiteral("分组框11");
inline const QString startTimeFrame = QStringLiteral("分组框15");
inline const QString endTimeFrame = QStringLiteral("分组框16");
inline const QString startTimeCaption = QStringLiteral("标签6");
inline const QString endTimeCaption = QStringLiteral("标签30");
inline const QString calculatorArrow = QStringLiteral("标签29");
inline const QString startHours = QStringLiteral("编辑框34");
inline const QString startMinutes = QStringLiteral("编辑框35");
// Hours, minutes and seconds of the start use 34 to 36 and those of the end 39 to 41; the numbers
// between belong to the result fields further down.
inline const QString startSeconds = QStringLiteral("编辑框36");
inline const QString endHours = QStringLiteral("编辑框39");
inline const QString endMinutes = QStringLiteral("编辑框40");
inline const QString endSeconds = QStringLiteral("编辑框41");
inline const QString startHoursUnit = QStringLiteral("标签9");
inline const QString startMinutesUnit = QStringLiteral("标签10");
// The unit captions are numbered out of step with their fields, so each caption must be taken by
// its own entry.
inline const QString startSecondsUnit = QStringLiteral("标签14");
inline const QString endHoursUnit = QStringLiteral("标签11");
inline const QString endMinutesUnit = QStringLiteral("标签13");
inline const QString endSecondsUnit = QStringLiteral("标签12");
inline const QString calcFrameRateCaption = QStringLiteral("标签19");
// The calculator's own frame-rate choice, a separate widget from frameRate in the video group.
inline const QString calcFrameRate = QStringLiteral("组合框3");

// " 其他 ": the segment calculator's results and buttons.
inline const QString startTotalSeconds = QStringLiteral("编辑框37");
// End total seconds and end frames are 42 and 44, with trimFragment taking 43 between them.
inline const QString endTotalSeconds = QStringLiteral("编辑框42");
inline const QString startTotalSecondsCaption = QStringLiteral("标签15");
inline const QString endTotalSecondsCaption = QStringLiteral("标签17");
inline const QString startFrames = QStringLiteral("编辑框38");
inline const QString endFrames = QStringLiteral("编辑框44");
inline const QString startFramesCaption = QStringLiteral("标签16");
inline const QString endFramesCaption = QStringLiteral("标签18");
inline const QString calculate = QStringLiteral("按钮5");
inline const QString resetCalculator = QStringLiteral("按钮13");
inline const QString trimCaption = QStringLiteral("标签20");
inline const QString trimFragment = QStringLiteral("编辑框43");

// " 其他 ": Levels and flip.
inline const QString levelsFrame = QStringLiteral("分组框13");
inline const QString levelsSwitch = QStringLiteral("选择框10");
inline const QString levelsDefaultsCaption = QStringLiteral("标签26");
inline const QString levelsInputLow = QStringLiteral("编辑框46");
inline const QString levelsGamma = QStringLiteral("编辑框47");
inline const QString levelsInputHigh = QStringLiteral("编辑框48");
inline const QString levelsOutputLow = QStringLiteral("编辑框49");
inline const QString levelsOutputHigh = QStringLiteral("编辑框50");
// Each default caption is listed in the same order as the levels fields above it, so a field and
// its caption pair up by position in this table.
inline const QString levelsInputLowDefault = QStringLiteral("标签21");
inline const QString levelsGammaDefault = QStringLiteral("标签22");
inline const QString levelsInputHighDefault = QStringLiteral("标签23");
inline const QString levelsOutputLowDefault = QStringLiteral("标签24");
inline const QString levelsOutputHighDefault = QStringLiteral("标签25");
inline const QString levelsFragment = QStringLiteral("编辑框51");
inline const QString flipFrame = QStringLiteral("分组框14");
inline const QString flipSwitch = QStringLiteral("选择框9");
inline const QString flipFragment = QStringLiteral("编辑框45");

// " 帮助 ".
inline const QString helpCaption = QStringLiteral("标签28");
inline const QString joinExample = QStringLiteral("编辑框57");
inline const QString helpPicture = QStringLiteral("图片框1");
inline const QString helpAnimation = QStringLiteral("图片框2");
inline const QString changeNotes = QStringLiteral("编辑框11");

// " 关于 ".
inline const QString description = QStringLiteral("标签31");
inline const QString checkUpdates = QStringLiteral("超级链接框3");
inline const QString blog = QStringLiteral("超级链接框2");
inline const QString donate = QStringLiteral("超级链接框1");
inline const QString mail = QStringLiteral("编辑框3");
// These are About-page controls; the tune named song in the tune tests is a resource path, not one
// of these.
inline const QString song = QStringLiteral("超级按钮1");
inline const QString poem = QStringLiteral("超级按钮2");

// Beside the tabs: the script pane, generate and save, the quick preview and the player.
inline const QString scriptCaption = QStringLiteral("标签2");
inline const QString scriptPane = QStringLiteral("超级编辑框1");
// The one button whose name carries more text after its number, so it cannot be matched by a plain
// numbered pattern.
inline const QString generate = QStringLiteral("按钮1生成AVS");
inline const QString saveAs = QStringLiteral("按钮6");
inline const QString previewFrame = QStringLiteral("分组框7");
inline const QString mount = QStringLiteral("按钮12");
inline const QString play = QStringLiteral("按钮7");
inline const QString pause = QStringLiteral("按钮11");
inline const QString playerFrame = QStringLiteral("分组框17");
inline const QString playerDrop = QStringLiteral("拖放对象6");
inline const QString playerIcon = QStringLiteral("图片框播放器图标");
inline const QString playExternally = QStringLiteral("按钮详细预览播放");
inline const QString choosePlayer = QStringLiteral("按钮设置播放器");

// The editor window, opened by a double click on the script pane. Its box has the same object
// name as the main page's video path box; a window's findChild tells them apart.
inline const QString editorBox = QStringLiteral("编辑框1");

} // namespace morvane::test::controls

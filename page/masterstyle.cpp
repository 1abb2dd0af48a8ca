/*
 * Supplies the entry pane's default element styles as a single CSS text. The text is a raw string
 * literal, so it has static storage: the pointer returned stays valid for the whole run, is the
 * same on every call, and must not be freed or written.
 */
#include "page/masterstyle_p.h"

namespace vombra {

// Elements listed under display: none take no space and draw nothing, and the same holds for any
// element with a hidden attribute or an input of type hidden. Lists nested inside lists switch to
// circle and then square markers through the descendant selectors, and they lose their vertical
// margins. Table cells and rows inherit the middle vertical alignment of their row groups. Links
// get the blue underline and pointer cursor that are usual in browsers.
const char* MasterStyleSheet() {
    // Scripts never run in the pane, so <noscript> shows its content as a browser with
    // scripting off does.
    return R"CSS(
html { display: block; }
head, title, meta, link, style, script, template, base, basefont, datalist, param,
area, map, iframe, frame, frameset, noembed, noframes, object, embed, audio, video,
source, track, canvas, svg, math, [hidden], input[type="hidden"] { display: none; }
body { display: block; margin: 8px; }
address, article, aside, blockquote, center, dd, details, dialog, dir, div, dl, dt,
fieldset, figcaption, figure, footer, form, header, hgroup, hr, legend, listing, main,
menu, nav, ol, p, plaintext, pre, section, summary, ul, xmp, noscript { display: block; }
span, a, b, strong, i, em, u, s, strike, del, ins, code, kbd, samp, tt, var, cite, dfn,
abbr, small, big, sub, sup, q, label, font, mark, nobr, bdi, bdo, time, data, output,
button, select, textarea, input, img { display: inline; }
p, dl, multicol, blockquote, figure, listing, xmp, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
center { text-align: center; }
address, cite, dfn, em, i, var { font-style: italic; }
b, strong { font-weight: bold; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
code, kbd, samp, tt, pre, listing, xmp, plaintext { font-family: monospace; }
pre, listing, xmp, plaintext { white-space: pre; }
small { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
nobr { white-space: nowrap; }
a:link, a:visited { color: #0000ee; text-decoration: underline; cursor: pointer; }
h1, h2, h3, h4, h5, h6 { display: block; font-weight: bold; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; }
hr { border-style: inset; border-width: 1px; color: gray; margin-top: 0.5em;
     margin-bottom: 0.5em; }
ul, menu, dir { display: block; list-style-type: disc; margin-top: 1em; margin-bottom: 1em;
     padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin-top: 1em; margin-bottom: 1em;
     padding-left: 40px; }
li { display: list-item; }
ul ul, ol ul { list-style-type: circle; }
ol ol ul, ol ul ul, ul ol ul, ul ul ul { list-style-type: square; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }
table { display: table; border-collapse: separate; border-spacing: 2px;
        border-color: gray; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
br { display: block; }
)CSS";
}

}  // namespace vombra

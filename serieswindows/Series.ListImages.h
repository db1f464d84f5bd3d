#pragma once

#include <memory>

class TImageList;

// The pictures of the icon columns of a series window's lists, found by the names the columns give them:
// a measurement's rating ("Valid" and its value) as the node images' tick for good or cross for bad, no
// picture while it is rated neither way. One list per view: its adapter adds the built-in icons to it.
std::unique_ptr<TImageList> SeriesListImages();

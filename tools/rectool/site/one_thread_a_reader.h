#pragma once
// Tesseract runs parts of its reading on OpenMP's threads; beside other
// readers on every processor they only get in the way (the site's text took
// two and a half times as long with them). OMP_THREAD_LIMIT would stop them,
// but OpenMP reads it once as the program starts, so it is too late to set
// here. Instead every parallel region a thread starts after this call runs
// on that thread alone.
namespace rectool {

void readOnThisThreadAlone();

}  // namespace rectool

#pragma once
// The pan range of the 1500-wide side-view stage (camp, battle, training
// floor). Rules and the scene camera share it so that a camera a rule
// computes is one the screen can show.
namespace tovel::StageBounds {

// Left edge `offset` held to what a view `visible_width` wide may show: 0 to
// 750 on a 750-wide view; a wider view loses half its extra width on each
// side. A non-finite offset takes the lower bound; a non-finite width is 750.
double constrain(double offset, double visible_width = 750.0);

}  // namespace tovel::StageBounds

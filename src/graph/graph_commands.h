// The GRAPH FUNCTIONS menu (GR): the definition's prompts and sub-menus, the graph file, and showing or
// printing the graph.
#pragma once

namespace graph {

// The menu loop of F5 "graph" in the worksheet menu; returns on Esc.
void graphMenu();
void chooseCurves();
void chooseGraphType();
void enterTitles();
void saveGraph();
void loadGraph();
// Draws the current definition and shows it until a key (print clear) or prints it (print set); the
// text screen is back on return, the worksheet not yet redrawn.
void drawGraph(bool print);

}  // namespace graph

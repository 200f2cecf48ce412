\name{CloseProject}
\alias{CloseProject}
\title{Close the Vorpa Project}
\description{
  Closes the project that \code{\link{OpenProject}} opened. The engine stays loaded. A
  project the package did not open itself (inside a Vorpa host) is left alone.
  The close opens the engine's library again from its file (a relative path names the file
  it named at the load, wherever \code{setwd()} has gone since): should that file have been
  removed or replaced since \code{\link{LoadVorpa}}, the project is closed all the same,
  a line on R's output says why no engine is loaded any more, and
  \code{\link{LoadVorpa}} loads one again.
}
\usage{
CloseProject()
}
\value{
  \code{TRUE} when a project was closed, otherwise \code{FALSE}.
  Called from R code that a running \code{\link{GetData}}, \code{\link{SetData}} or
  \code{\link{UpdateData}} runs (a class's method, a warning handler, a finalizer), it does
  nothing and returns \code{FALSE}, with a line on R's output and a warning naming that
  call: the call goes on with the project it began with.
}
\examples{
CloseProject()  # FALSE when the package has no project open
}

\name{CloseProject}
\alias{CloseProject}
\title{Close the Vorpa Project}
\description{
  Closes the project that \code{\link{OpenProject}} opened. The engine stays loaded. A
  project the package did not open itself (inside a Vorpa host) is left alone.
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

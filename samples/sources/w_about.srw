forward
global type w_about from window
end type
type st_text from statictext within w_about
end type
end forward

global type w_about from window
integer width = 1200
integer height = 500
windowtype windowtype = response!
string title = "About"
st_text st_text
end type
global w_about w_about

type st_text from statictext within w_about
integer x = 50
integer y = 60
integer width = 1080
integer height = 200
string text = "Sample application for Tarnvik"
alignment alignment = center!
end type

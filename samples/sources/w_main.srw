forward
global type w_main from window
end type
type dw_orders from datawindow within w_main
end type
type cb_close from commandbutton within w_main
end type
end forward

global type w_main from window
integer width = 2400
integer height = 1400
boolean titlebar = true
string title = "Orders"
boolean controlmenu = true
dw_orders dw_orders
cb_close cb_close
end type
global w_main w_main

event open;// Show this month's orders.
dw_orders.SetTransObject(sqlca)
dw_orders.Retrieve(f_month_start(Today()))
end event

type dw_orders from datawindow within w_main
integer x = 37
integer y = 32
integer width = 2313
integer height = 1100
string dataobject = "d_orders"
boolean vscrollbar = true
end type

type cb_close from commandbutton within w_main
integer x = 1998
integer y = 1160
integer width = 352
integer height = 100
string text = "&Close"
end type

event clicked;close(parent)
end event
